/*
 * Builds the line shown under the chooser's "No File Read" or "No Related File" message, naming
 * the folders searched and the card kind or ESC model the files were for. ChooserClosedText
 * appends it after a newline and leaves any other message unchanged.
 */
#include "firmware/flows/WhereLooked.h"

#include "firmware/FirmwareChooser.h"

namespace komba {

std::string WhereLooked(const FirmwareChooser& chooser, const EscLink& link, bool card,
                        const std::string& message) {
    // Any other message gets an empty line, so ChooserClosedText returns the message alone.
    if (message != "No File Read" && message != "No Related File") return "";
    std::string what;
    if (card) {
        const std::string& kind = link.monitor().cardText;
        what = "program card files (*.pgd) for the " +
               (kind.empty() ? std::string("attached") : kind) + " card";
    } else {
        // A blank ESC's model is the one the user chose, kept as the second.
        std::string model = chooser.Model();
        if (model.empty()) model = chooser.SecondModel();
        // The model falls back from the chooser's model to its second model, then to the ESC's
        // version text; if all are empty, "(unknown)" is shown.
        if (model.empty()) model = link.settings.versionText;
        what = "firmware files (*.spg) for the ESC model " +
               (model.empty() ? std::string("(unknown)") : "\"" + model + "\"");
    }
    std::string where = chooser.Folder();
    // The shipped folder is named only when one is set.
    if (!chooser.ShippedFolder().empty()) where += " and " + chooser.ShippedFolder();
    return "Looked in " + where + " for " + what + ": " +
           (message == "No File Read" ? "there are none" : "none of the files there is for it") +
           ".";
}

std::string ChooserClosedText(const FirmwareChooser& chooser, const EscLink& link, bool card,
                              const std::string& message) {
    const std::string where = WhereLooked(chooser, link, card, message);
    return where.empty() ? message : message + "\n" + where;
}

}  // namespace komba
