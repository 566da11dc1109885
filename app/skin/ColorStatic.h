#pragma once
// A text label with its own text colour, background colour and font.
#include <QColor>
#include <QLabel>
#include <QString>

namespace komba {

class CColorStatic : public QLabel {
    Q_OBJECT

public:
    explicit CColorStatic(QWidget* parent = nullptr);

    void SetBackgroundColor(const QColor& color);
    void SetTextColor(const QColor& color);
    // Size in tenths of a point; false (font unchanged) for a size below one tenth.
    bool SetFont(const QString& face, int tenthsOfPoint);
    bool SetFontSize(int tenthsOfPoint);

    QColor BackgroundColor() const { return background_; }
    QColor TextColor() const { return text_; }
    QString FontFace() const { return face_; }
    int FontSize() const { return tenths_; }

private:
    void ApplyColors();

    QColor background_;
    QColor text_ = Qt::black;
    QString face_;
    int tenths_ = 0;
};

}  // namespace komba
