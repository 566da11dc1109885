#pragma once
// The status strip of an operation on the port: what it does (the transfer's
// progress with the time left) and that the ESC must stay plugged in, with a
// Cancel shown only while the wait may be abandoned.
#include <QWidget>

class QLabel;
class QPushButton;

namespace komba {

class BusyView : public QWidget {
    Q_OBJECT

public:
    explicit BusyView(QWidget* parent);

    void SetText(const QString& text);
    void ShowCancel(bool shown);

    QString Text() const;
    QPushButton* CancelButton() const { return cancel_; }

signals:
    void cancelPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace komba
