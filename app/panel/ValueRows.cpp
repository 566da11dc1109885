/*
 * Copies a settings record into the scrollable panel: captions for every row, then the texts and
 * values of the info rows and the item rows, and finally each row's visibility based on the
 * options the ESC reports. Item values and flags are read by item number, while the panel is
 * addressed by row, through ItemOfRow and RowOfItem.
 */
#include "app/panel/ValueRows.h"

#include "app/panel/Dlgscrollable.h"
#include "settings/EscSettings.h"
#include "settings/ValueTexts.h"

namespace komba {

namespace {

constexpr int kSoftwareVersionRow = 1;
constexpr int kFirmwareVersionRow = 4;
constexpr int kModelRow = 5;

QString Text(const std::string& s) {
    return QString::fromLatin1(s.c_str());
}

}  // namespace

void WriteValueRows(CDlgscrollable& panel, const EscSettings& settings,
                    const QString& softwareVersion) {
    // Captions come from the panel's current layout, so a small panel gets the wrapped forms.
    for (int row = 1; row <= kPanelRows; ++row) {
        panel.SetCaption(row, Text(RowCaption(row, panel.IsLarge())));
    }
    panel.SetValue(kSoftwareVersionRow, softwareVersion);
    panel.SetValue(kFirmwareVersionRow, Text(settings.versionText));
    panel.SetValue(kModelRow, QStringLiteral("KOMBA-4"));
    panel.SetValue(kMotorRotationRow, Text(ShownRotationText(settings.rotation)));
    panel.SetValueColor(kMotorRotationRow,
                        settings.unsaved ? kChangedValueColor : kPlainValueColor);
    // settings.edited and settings.changed are indexed by item, not by row; the changed flag alone
    // decides between pink and plain.
    for (int row = kFirstItemRow; row <= kPanelRows; ++row) {
        const int item = ItemOfRow(row);
        panel.SetValue(row, Text(ShownValueText(item, settings.edited[item], settings)));
        panel.SetValueColor(row,
                            settings.changed[item] ? kChangedValueColor : kPlainValueColor);
    }
}

void ApplyAvailability(CDlgscrollable& panel, const EscSettings& settings) {
    for (int item = 1; item <= kParameterCount; ++item) {
        panel.ShowRow(RowOfItem(item), settings.optionCount[item] > 0);
    }
    panel.ShowRow(kMotorRotationRow, settings.rotationOptionCount > 2);
}

}  // namespace komba
