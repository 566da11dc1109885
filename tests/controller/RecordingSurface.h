/*
 * A WindowSurface test double: each override records the request in a public field, forwards it to
 * the embedded RecordingHost, or both. The fields are call strings, event strings and maps of
 * control state. Dialogues, trace, timer and choosers go to the host. Message, Redraw and the
 * timer calls also leave a record here. Tests set whileBoxShown, whileAsked, textAnswer and the
 * host's answers before driving the controller. Afterwards they read the fields, or use Count and
 * Saw, and may clear fields between steps. ControlShown reads the same shown map that ShowControl
 * and ShowCustomEditor fill, so the controller sees its own earlier visibility changes.
 */
#pragma once
// A window surface that records what the controller and the window's host asked of
// it and remembers which controls are shown.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/WindowSurface.h"
#include "tests/support/RecordingHost.h"

namespace komba::test {

class RecordingSurface : public WindowSurface {
public:
    // Dialogues, trace and timer: delegated to a RecordingHost, which answers
    // questions and choosers as the flow tests script them.
    void Message(const std::string& text, const std::string& caption) override {
        // The host gets the message first and the box is recorded next. Only then does
        // whileBoxShown run, so the callback already finds the box in boxes.
        host.Message(text, caption);
        boxes.push_back({text, caption});
        if (whileBoxShown) whileBoxShown();
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        // The callback runs before the host answers, so anything it changes is in place when the
        // controller gets its Yes or No.
        if (whileAsked) whileAsked();
        return host.AskYesNo(text, caption);
    }
    // A question whose Yes loses something (the window makes No its default).
    bool AskBeforeLoss(const std::string& text, const std::string& detail,
                       const std::string& caption) override {
        lossQuestions.push_back(text);
        // Only the question's text is kept here; the answer comes from the base class's
        // AskBeforeLoss.
        return WindowSurface::AskBeforeLoss(text, detail, caption);
    }
    void ShowControl(int id, bool show) override {
        // The map entry feeds ControlShown, and the event string keeps the order of show and hide
        // calls.
        shown[id] = show;
        events.push_back((show ? "show " : "hide ") + std::to_string(id));
    }
    void ShowSettingsControls(bool show) override {
        settingsShown = show;
        events.push_back(show ? "show settings" : "hide settings");
    }
    void ShowProfileControls(int profile) override {
        events.push_back("profile controls " + std::to_string(profile));
    }
    // Only the number of calls is kept; the settings passed in are ignored.
    void ApplyOptionCounts(const EscSettings&) override { ++optionCountUpdates; }
    void SetEscPresent(bool present) override { escPresent = present; }
    void LayoutForProfile(int profile) override { layouts.push_back(profile); }
    void SetPanelTexts(const std::string& t, const std::string& v) override {
        temperature = t;
        voltage = v;
    }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void Redraw() override {
        host.Redraw();
        calls.push_back("redraw");
    }
    void StartTimer() override {
        host.StartTimer();
        calls.push_back("start timer");
    }
    void StopTimer() override {
        host.StopTimer();
        calls.push_back("stop timer");
    }
    void Trace(const std::string& line) override { host.Trace(line); }
    void RunFirmwareChooser(FirmwareChooser& c) override { host.RunFirmwareChooser(c); }
    void RunEscTypeChooser(EscTypeChooser& c) override { host.RunEscTypeChooser(c); }
    bool AskYesNoAbout(const std::string& text, const std::string& detail,
                       const std::string& caption) override {
        return host.AskYesNoAbout(text, detail, caption);
    }
    void ShowConnectionTrouble(const std::string& text) override { troubles.push_back(text); }
    void FirmwareUpdated() override { events.push_back("firmware updated"); }

    // WindowSurface
    bool ControlShown(int id) const override {
        // An id that was never shown or hidden counts as hidden.
        auto it = shown.find(id);
        return it != shown.end() && it->second;
    }
    void PlaceControl(int id, const Rect& r) override { placed[id] = r; }
    void LoadButtonPictures(int id, int normal, int alternate) override {
        pictures[id] = {normal, alternate};
    }
    void ReleaseButtonPictures() override {
        // Releasing drops every loaded picture pair, so pictures lists only what has been loaded
        // since.
        pictures.clear();
        calls.push_back("release pictures");
    }
    void RecaptureButtonBackgrounds() override { calls.push_back("recapture"); }
    void SetPicture(int control, int png) override { pictureOf[control] = png; }
    void SetWindowLayout(bool large, int w, int h, int bitmap, bool centre) override {
        // The bools print as 0 or 1. For example, (true, 800, 600, 5, false) is recorded as
        // "layout 1 800x600 5 0".
        calls.push_back("layout " + std::to_string(large) + " " + std::to_string(w) + "x" +
                        std::to_string(h) + " " + std::to_string(bitmap) + " " +
                        std::to_string(centre));
    }
    void PlayClick() override { calls.push_back("click"); }
    void PlayTick() override { calls.push_back("tick"); }
    void StartDriftSound() override { calls.push_back("drift start"); }
    void ResumeDriftSound() override { calls.push_back("drift resume"); }
    void PauseDriftSound() override { calls.push_back("drift pause"); }
    void CapturePointer() override { calls.push_back("capture"); }
    void ReleasePointer() override { calls.push_back("release"); }
    void StartWindowMove() override { calls.push_back("move"); }
    void ShowCustomEditor(const std::vector<std::string>& entries, int selected) override {
        editorEntries = entries;
        editorSelected = selected;
        // ShowCustomEditor also sets shown[1090], so ControlShown(1090) is true without any
        // ShowControl call.
        shown[1090] = true;
        calls.push_back("editor");
    }
    void RefreshPanel() override { calls.push_back("panel"); }
    void CloseWindow() override { calls.push_back("close"); }
    void BusyChanged(bool busy) override { busyChanges.push_back(busy); }
    void ShowCancel(bool shown) override { cancelShown.push_back(shown); }
    void ShowTeamEntries(const std::vector<std::string>& columns,
                         const std::vector<std::vector<std::string>>& rows, int chosen) override {
        teamColumns = columns;
        teamRows = rows;
        teamChosen = chosen;
    }
    void ShowTeamValues(const std::string& title, const std::vector<TeamValueRow>& rows,
                        const std::string& note) override {
        teamTitle = title;
        teamValues = rows;
        teamNote = note;
    }
    void ShowTeamListHint(const std::string& hint) override { teamHint = hint; }
    bool AskText(const std::string& prompt, const std::string&, std::string& text) override {
        // The prompt is recorded even when the dialog is cancelled.
        textPrompts.push_back(prompt);
        // With no textAnswer, the call returns false and leaves text untouched.
        if (!textAnswer) return false;
        // The answer is copied exactly, surrounding spaces included, so any trimming is left to
        // the controller.
        text = *textAnswer;
        return true;
    }

    // This counts exact matches in calls only; events are searched by Saw.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    bool Saw(const std::string& event) const {
        for (const auto& e : events) {
            if (e == event) return true;
        }
        return false;
    }

    // The host is public so that tests can set its scripted answers, such as defaultAnswer.
    RecordingHost host;
    // Run while a message box is up: what a user does meanwhile.
    std::function<void()> whileBoxShown;
    std::function<void()> whileAsked;  // runs while a Yes/No question is up
    struct Box {
        std::string text;
        std::string caption;
    };
    std::vector<Box> boxes;
    std::vector<std::string> lossQuestions;
    std::map<int, bool> shown;
    std::map<int, Rect> placed;
    std::map<int, std::pair<int, int>> pictures;
    std::map<int, int> pictureOf;
    std::vector<std::string> calls;
    // Controls and panels shown or hidden, in order ("show 1005", "hide settings").
    std::vector<std::string> events;
    bool settingsShown = false;
    bool escPresent = false;
    int optionCountUpdates = 0;
    std::vector<int> layouts;
    std::vector<std::string> troubles;  // each connection trouble text shown, "" cleared
    std::vector<int> progress;
    std::vector<bool> busyChanges;  // each start (true) and end of a port operation
    std::vector<bool> cancelShown;  // each Cancel shown (true) or hidden
    std::string temperature;
    std::string voltage;
    std::vector<std::string> editorEntries;
    // -2 means never called; -1 is a real value for "no entry chosen".
    int editorSelected = -2;
    // The team page: its list, the chosen entry's panel, and the name dialog.
    std::vector<std::string> teamColumns;
    std::vector<std::vector<std::string>> teamRows;
    // -2 means ShowTeamEntries was never called, as opposed to -1, which it passes when nothing is
    // chosen.
    int teamChosen = -2;
    std::string teamTitle;
    std::vector<TeamValueRow> teamValues;
    std::string teamNote;
    std::string teamHint;
    std::vector<std::string> textPrompts;
    std::optional<std::string> textAnswer;  // none: the dialog is cancelled
};

}  // namespace komba::test
