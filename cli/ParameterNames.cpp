/*
 * Resolves the parameter names given on the command line to catalogue entries, and suggests near
 * names when none matches. Folded lowers the case and drops spaces, dashes and underscores.
 * FoldedNames gives each parameter's folded key, label and optional second label. Both the exact
 * lookup and the suggestion search walk parameters 1 to 14 over those names, and
 * UnknownParameterText turns the suggestions into one message.
 */
#include "cli/ParameterNames.h"

#include <algorithm>
#include <cctype>

namespace komba {

namespace {

constexpr int kParameterCount = 14;

// Lower case, without the separators people put between words.
std::string Folded(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        // The cast to unsigned char keeps std::tolower defined for bytes above 127 where char is
        // signed.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The folded names of a parameter: key, label and second label.
std::vector<std::string> FoldedNames(const ParameterInfo& p) {
    std::vector<std::string> names{Folded(p.key), Folded(p.label)};
    // altLabel is optional; a null one adds no name, so a parameter has two or three candidates.
    if (p.altLabel != nullptr) names.push_back(Folded(p.altLabel));
    return names;
}

// Levenshtein distance kept in one row: after step i, row[j] is the cost of turning a's first i
// letters into b's first j, and diagonal carries the previous row's row[j-1]. Example: "abs"
// against "abc" ends at 1, one substitution.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// Tries FindParameterByKey first, then compares the folded name with each parameter's folded names
// in number order, so the lowest-numbered parameter wins if two share a name.
const ParameterInfo* FindParameterByName(const std::string& name) {
    // Numbers and keys as they always were taken.
    if (const ParameterInfo* p = FindParameterByKey(name)) return p;
    const std::string folded = Folded(name);
    // A name made only of separators, such as "--", folds to empty and names no parameter.
    if (folded.empty()) return nullptr;
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo* p = FindParameter(n);
        for (const std::string& candidate : FoldedNames(*p)) {
            if (candidate == folded) return p;
        }
    }
    return nullptr;
}

std::vector<const ParameterInfo*> NearestParameters(const std::string& name) {
    const std::string folded = Folded(name);
    // A slip of one letter in four or so; short names get one slip at most.
    const size_t allowed = std::max<size_t>(1, folded.size() / 4);
    struct Near {
        size_t distance;
        const ParameterInfo* p;
    };
    std::vector<Near> near;
    if (folded.empty()) return {};
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo* p = FindParameter(n);
        // best starts past allowed, so a parameter with no close name is left out; a 13-letter
        // folded name allows 3 slips, "abz" allows 1.
        size_t best = allowed + 1;
        for (const std::string& candidate : FoldedNames(*p)) {
            size_t d = EditDistance(folded, candidate);
            // A part of a name ("brake") points at every name holding it, ranked
            // after the slips.
            if (folded.size() >= 3 && candidate.find(folded) != std::string::npos) {
                // Capping at allowed ranks a containing name with the farthest slips: "brake"
                // (allowed 1) found inside a long label counts as distance 1 instead of its large
                // edit distance.
                d = std::min(d, allowed);
            }
            best = std::min(best, d);
        }
        if (best <= allowed) near.push_back({best, p});
    }
    // stable_sort keeps equal distances in parameter-number order.
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<const ParameterInfo*> out;
    for (const Near& n : near) {
        // At most three suggestions are kept, the nearest first.
        if (out.size() == 3) break;
        out.push_back(n.p);
    }
    return out;
}

std::string UnknownParameterText(const std::string& name) {
    std::string text =
        "unknown parameter '" + name + "' (a number 1 to 14, a key or a label)";
    const std::vector<const ParameterInfo*> near = NearestParameters(name);
    for (size_t i = 0; i < near.size(); ++i) {
        // Joins as "; did you mean A, B or C?"; two names give "A or B", one gives just "A", and
        // no suggestion leaves the bare message.
        text += i == 0 ? "; did you mean " : (i + 1 == near.size() ? " or " : ", ");
        text += std::string(near[i]->label) + " (" + near[i]->key + ")";
    }
    if (!near.empty()) text += "?";
    return text;
}

}  // namespace komba
