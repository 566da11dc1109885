#include "sheet/SheetRenderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>

// The font's resources live in this static library; they register only when named.
static void RegisterSheetFont() { Q_INIT_RESOURCE(komba_sheet_font); }

namespace komba {

namespace {

constexpr char kFontFamily[] = "DejaVu Sans";
constexpr int kPdfDotsPerInch = 300;
// A4 in millimetres, and the margin all round.
constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 18;

const QColor kInk(0x20, 0x20, 0x20);
const QColor kMuted(0x60, 0x60, 0x60);
const QColor kMarkColor(0xc0, 0x30, 0x20);
const QColor kStripe(0xf0, 0xf0, 0xf0);

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

// The command line has no application object; the window has its own, which is
// used as it is. The offscreen platform is taken whatever QT_QPA_PLATFORM
// says: a sheet opens no window, and a platform that needs a display would end
// the program on a machine without one.
class GuiForSheet {
public:
    GuiForSheet() {
        // Qt's own notices (a runtime folder it defaults, a font it falls back
        // from) are no message of komba's: what went wrong reaches the user as
        // the sheet's outcome.
        previous_ = qInstallMessageHandler(Quiet);
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 3;
            static char name[] = "komba", option[] = "-platform", platform[] = "offscreen";
            static char* argv[] = {name, option, platform, nullptr};
            own_ = std::make_unique<QGuiApplication>(argc, argv);
        }
        RegisterSheetFont();
        for (const char* file :
             {":/sheet-fonts/DejaVuSans.ttf", ":/sheet-fonts/DejaVuSans-Bold.ttf"}) {
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        }
    }
    ~GuiForSheet() { qInstallMessageHandler(previous_); }
    GuiForSheet(const GuiForSheet&) = delete;
    GuiForSheet& operator=(const GuiForSheet&) = delete;
    bool Usable() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

private:
    static void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QGuiApplication> own_;
};

QFont SheetFont(double points, bool bold) {
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Any letter spacing turns the font's ligatures off: "Cutoff" stays six
    // letters in the PDF's text, so it is found by a search and copied as typed.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

// Draws on a device of `dotsPerInch`, in millimetres.
class Page {
public:
    Page(QPainter& painter, double dotsPerInch) : p_(painter), scale_(dotsPerInch / 25.4) {}

    double Px(double mm) const { return mm * scale_; }
    QRectF Rect(double x, double y, double w, double h) const {
        return QRectF(Px(x), Px(y), Px(w), Px(h));
    }

    // One line, cut with an ellipsis where it does not fit.
    void Line(double x, double y, double w, double h, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignLeft) {
        p_.setFont(font);
        p_.setPen(color);
        const QString fitted =
            p_.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(Px(w)));
        p_.drawText(Rect(x, y, w, h), static_cast<int>(align | Qt::AlignVCenter), fitted);
    }

    // Word-wrapped into at most `maxHeight` millimetres; what does not fit is cut
    // with an ellipsis. The height used, in millimetres.
    double Wrapped(double x, double y, double w, double maxHeight, const QString& text,
                   const QFont& font, const QColor& color) {
        p_.setFont(font);
        p_.setPen(color);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;
        auto heightOf = [&](const QString& t) {
            return p_.boundingRect(QRectF(Px(x), Px(y), Px(w), Px(1000)), flags, t).height();
        };
        QString shown = text;
        if (heightOf(shown) > Px(maxHeight)) {
            int low = 0, high = static_cast<int>(text.size());
            while (low < high) {
                const int mid = (low + high + 1) / 2;
                if (heightOf(text.left(mid) + QChar(0x2026)) <= Px(maxHeight)) {
                    low = mid;
                } else {
                    high = mid - 1;
                }
            }
            shown = text.left(low) + QChar(0x2026);
        }
        const double used = heightOf(shown);
        p_.drawText(QRectF(Px(x), Px(y), Px(w), used), flags, shown);
        return used / scale_;
    }

    // The height of `text` word-wrapped into `w`, in millimetres.
    double Measure(double w, const QString& text, const QFont& font) {
        p_.setFont(Fitted(w, text, font));
        return p_.boundingRect(QRectF(0, 0, Px(w), Px(1000)), kCellFlags, text).height() / scale_;
    }

    // The font made smaller, down to kSmallestPoints, until `text` fits `w` on
    // one line; a text that does not fit even then wraps.
    QFont Fitted(double w, const QString& text, QFont font) {
        while (font.pointSizeF() > kSmallestPoints) {
            p_.setFont(font);
            if (p_.fontMetrics().horizontalAdvance(text) <= Px(w)) break;
            font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
        }
        return font;
    }

    // A table cell: centred on the row's height, made smaller or wrapped to fit.
    void Cell(double x, double y, double w, double h, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignLeft) {
        p_.setFont(Fitted(w, text, font));
        p_.setPen(color);
        p_.drawText(Rect(x, y, w, h), static_cast<int>(kCellFlags | align), text);
    }

    void Fill(double x, double y, double w, double h, const QColor& color) {
        p_.fillRect(Rect(x, y, w, h), color);
    }
    void Rule(double x, double y, double w, double thickness, const QColor& color) {
        p_.fillRect(Rect(x, y, w, thickness), color);
    }

private:
    static constexpr double kSmallestPoints = 7.5;
    static constexpr int kCellFlags = Qt::AlignVCenter | Qt::TextWordWrap;
    QPainter& p_;
    double scale_;  // device dots per millimetre
};

void DrawSheet(QPainter& painter, double dotsPerInch, const SheetContent& sheet) {
    Page page(painter, dotsPerInch);
    const double left = kMargin, width = kPageWidth - 2 * kMargin;
    double y = kMargin;

    y += page.Wrapped(left, y, width, 22, Text(sheet.title), SheetFont(20, true), kInk) + 4;

    const double labelWidth = 30;
    for (const SheetFact& fact : sheet.facts) {
        page.Line(left, y, labelWidth, 6, Text(fact.label), SheetFont(10, true), kMuted);
        if (fact.wraps) {
            // The note may run over several lines; the items keep their room.
            const double used = page.Wrapped(left + labelWidth, y + 0.9, width - labelWidth, 30,
                                             Text(fact.text), SheetFont(10, false), kInk);
            y += std::max(6.0, used + 1.8);
        } else {
            page.Line(left + labelWidth, y, width - labelWidth, 6, Text(fact.text),
                      SheetFont(10, false), kInk);
            y += 6;
        }
    }
    y += 3;
    page.Rule(left, y, width, 0.5, kInk);
    y += 3;

    // Columns: number, item, mark, value, factory default. A value too long for
    // its column wraps and its row grows, so every text is there in full.
    const double numberX = left, numberW = 7, itemX = left + 9, itemW = 47, markX = left + 56,
                 markW = 5, valueX = left + 62, valueW = 62, defaultX = left + 126,
                 defaultW = left + width - defaultX;
    const double rowHeight = 8, padding = 2.4;
    const QFont head = SheetFont(9, true), body = SheetFont(10, false),
                strong = SheetFont(10, true);
    page.Cell(numberX, y, numberW, rowHeight, QStringLiteral("No"), head, kMuted, Qt::AlignRight);
    page.Cell(itemX, y, itemW, rowHeight, QStringLiteral("Item"), head, kMuted);
    page.Cell(valueX, y, valueW, rowHeight, QStringLiteral("Value"), head, kMuted);
    page.Cell(defaultX, y, defaultW, rowHeight, QStringLiteral("Factory default"), head, kMuted);
    y += rowHeight;
    bool stripe = false;
    for (const SheetItem& item : sheet.items) {
        const QFont& valueFont = item.differs ? strong : body;
        const double height =
            std::max({rowHeight, page.Measure(itemW, Text(item.label), body) + padding,
                      page.Measure(valueW, Text(item.value), valueFont) + padding,
                      page.Measure(defaultW, Text(item.defaultValue), body) + padding});
        if (stripe) page.Fill(left, y, width, height, kStripe);
        stripe = !stripe;
        if (item.number != 0) {
            page.Cell(numberX, y, numberW, height, QString::number(item.number), body, kMuted,
                      Qt::AlignRight);
        }
        page.Cell(itemX, y, itemW, height, Text(item.label), body, kInk);
        if (item.differs) {
            page.Cell(markX, y, markW, height, Text(kSheetMark), strong, kMarkColor,
                      Qt::AlignHCenter);
            page.Cell(defaultX, y, defaultW, height, Text(item.defaultValue), body, kMuted);
        }
        page.Cell(valueX, y, valueW, height, Text(item.value), valueFont, kInk);
        y += height;
    }
    page.Rule(left, y, width, 0.3, kInk);
    y += 3;
    page.Wrapped(left, y, width, 20, Text(sheet.legend), SheetFont(9, false), kMuted);
}

}  // namespace

bool RenderSheet(const SheetContent& sheet, SheetFormat format, std::string& bytes,
                 std::string& why) {
    GuiForSheet gui;
    if (!gui.Usable()) {
        why = "the drawing needs a graphical application, and another kind is running";
        return false;
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (format == SheetFormat::Pdf) {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(kPdfDotsPerInch);
        pdf.setTitle(Text(sheet.title));
        pdf.setCreator(QStringLiteral("komba"));
        QPainter painter(&pdf);
        if (!painter.isActive()) {
            why = "the PDF page could not be started";
            return false;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        DrawSheet(painter, kPdfDotsPerInch, sheet);
        if (!painter.end()) {
            why = "the PDF could not be finished";
            return false;
        }
    } else {
        const double dotsPerMm = kSheetPngDotsPerInch / 25.4;
        QImage image(static_cast<int>(std::lround(kPageWidth * dotsPerMm)),
                     static_cast<int>(std::lround(kPageHeight * dotsPerMm)), QImage::Format_RGB32);
        if (image.isNull()) {
            why = "there is no memory for the picture";
            return false;
        }
        const int dotsPerMetre = static_cast<int>(dotsPerMm * 1000 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            DrawSheet(painter, kSheetPngDotsPerInch, sheet);
        }
        if (!image.save(&buffer, "PNG")) {
            why = "the picture could not be encoded as PNG";
            return false;
        }
    }
    bytes.assign(out.constData(), static_cast<size_t>(out.size()));
    return true;
}

}  // namespace komba
