/*
 * Builds a dark, blue-bordered strip with a left-aligned label and a Cancel button at its right
 * edge. The strip and the button start hidden. ShowCancel toggles the button and then reruns the
 * layout itself, because a child's visibility change sends no resize event.
 */
#include "app/busyview.h"

#include <QLabel>
#include <QPushButton>

namespace komba {

namespace {

constexpr int kCancelWidth = 90;

}  // namespace

BusyView::BusyView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "komba--BusyView { background: rgba(18, 22, 30, 230); border: 1px solid rgb(0, 170, "
        "255); border-radius: 4px; }"
        "QLabel { color: white; font: bold 13px 'DejaVu Sans'; padding: 0 8px; }"
        "QPushButton { background: rgb(0, 70, 120); color: white; border: 1px solid rgb(0, "
        "170, 255); border-radius: 3px; font: bold 13px 'DejaVu Sans'; }"));
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &BusyView::cancelPressed);
    hide();
}

void BusyView::SetText(const QString& text) { label_->setText(text); }

QString BusyView::Text() const { return label_->text(); }

void BusyView::ShowCancel(bool shown) {
    cancel_->setVisible(shown);
    resizeEvent(nullptr);
}

void BusyView::resizeEvent(QResizeEvent*) {
    // The label gives up the button's width plus an 8-pixel gap only while Cancel shows. The
    // button keeps its geometry even when hidden, 4 pixels from the right edge and 3 pixels in
    // from top and bottom.
    const int right = cancel_->isHidden() ? width() : width() - kCancelWidth - 8;
    label_->setGeometry(0, 0, right, height());
    cancel_->setGeometry(width() - kCancelWidth - 4, 3, kCancelWidth, height() - 6);
}

}  // namespace komba
