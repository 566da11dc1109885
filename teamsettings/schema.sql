-- The team-setting table shipped in assets/db.sqlite. Rows are read by column
-- position (code first, then driver .. item10) and inserted by column name.
-- INTEGER affinity makes a published code of digits order numerically and the
-- items read back as integers. No key on code: one update may carry the same
-- new code twice, and both are kept.
CREATE TABLE TeamSetting (
    code     INTEGER,
    driver   INTEGER,
    class    TEXT,
    date     TEXT,
    firmware TEXT,
    ESC      TEXT,
    item1    INTEGER,
    item2    INTEGER,
    item3    INTEGER,
    item4    INTEGER,
    item5    INTEGER,
    item6    INTEGER,
    item7    INTEGER,
    item8    INTEGER,
    item9    INTEGER,
    item10   INTEGER,
    item11   INTEGER,
    item12   INTEGER,
    item13   INTEGER,
    item14   INTEGER,
    item15   INTEGER,
    motor    INTEGER
);
