#pragma once
// What the main window writes into the settings panel from the settings record.
#include <QString>

namespace komba {

class CDlgscrollable;
class EscSettings;

// Captions for the panel's layout, the ESC's texts and every item's value, pink
// where the value is changed and not yet in the ESC. Temperature and voltage are
// left to the connection monitor.
void WriteValueRows(CDlgscrollable& panel, const EscSettings& settings,
                    const QString& softwareVersion);

// Items the ESC does not offer (option count 0) lose their caption and value; the
// motor rotation rows need more than two rotation options.
void ApplyAvailability(CDlgscrollable& panel, const EscSettings& settings);

}  // namespace komba
