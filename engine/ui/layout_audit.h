// Layout audit: what a player would see wrong on a laid-out UI screen.
//
// What it does: takes the UI as the UiService lays it out now (every active canvas, at the
// UI's current screen size and with the font metrics the UI lays text out with) and lists
//   - Overlap:    two visible texts or controls drawn over each other;
//   - TextTooBig: a text whose laid-out glyphs run past its own rectangle, or a word that had
//                 to be broken between letters to fit;
//   - OffScreen:  a visible image, text or control lying partly or wholly outside the window;
//   - UnderSlot:  a visible text or control under a reserved rectangle (an ad banner slot the
//                 screen shows), where the player could not read or reach it.
//
// The rules, so that a well-made screen passes:
//   - A "text" is an active Text with a non-empty string and a visible colour; its box is the
//     ink of its laid-out lines (each line's width by the font's ascent-to-descent height),
//     not its rectangle, so a wide label with a short word takes only the room it uses.
//     A "control" is a node with an active Selectable (button, hold button, slider); its box
//     is its rectangle. Boxes are cut by the masks above them (a scroll view's viewport).
//   - Two boxes overlap when they share more than `tolerance_px` both ways. A text or control
//     never overlaps its own ancestors or descendants: a button's label sits inside its
//     button, a badge inside its tile. Panels and backgrounds (images without a control)
//     are not boxes, so labels on their own panel pass.
//   - An element lies behind a cover, and is left out of every check, when a later-drawn image
//     that takes touches, at least `cover_alpha` opaque and not one of its ancestors, covers
//     its box entirely: a dialog's backdrop over the screen under it, a loading picture.
//   - A canvas's elements are off screen only where no mask hides the part outside.
// What it does not do: change anything, look at 3D content, or judge colours and contrast.
//
//   ui.set_screen_size(2340, 1080);
//   LayoutAudit audit = audit_layout(ui, {.reserved = {{"banner", {{0, 0}, {2340, 90}}}}});
//   EXPECT_TRUE(audit.findings.empty()) << audit.report("MainMenu / Mountain Levels");
#pragma once

#include "engine/ui/draw_list.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;
class UiService;

enum class LayoutIssue { Overlap, TextTooBig, OffScreen, UnderSlot };
const char* layout_issue_name(LayoutIssue issue);

// A part of the window that belongs to something drawn over the UI (an ad banner slot).
struct LayoutSlot {
    std::string name;
    UiRect rect; // window pixels
};

struct LayoutAuditDesc {
    std::vector<LayoutSlot> reserved;
    float tolerance_px = 1;   // overlaps and overruns up to this much pass (rounding)
    float cover_alpha = 0.6f; // how opaque a cover must be to hide what lies under it
    // Nodes for which this answers true are left out with their subtrees (an ad overlay the
    // slots already stand for). Null: none.
    std::function<bool(const Node&)> skip;
};

struct LayoutFinding {
    LayoutIssue issue = LayoutIssue::Overlap;
    std::string a; // node path of the element at fault
    std::string b; // the other element's path, or the slot's name ("" for the others)
    UiRect box_a;  // window pixels
    UiRect box_b;
    std::string detail; // sizes and the text concerned, readable
};

struct LayoutAudit {
    Vec2 screen{0};
    std::vector<LayoutFinding> findings;
    bool ok() const { return findings.empty(); }
    // One line per finding, under a heading naming `where` and the screen size.
    std::string report(const std::string& where) const;
};

// Lays the UI out now and checks it. Needs no engine frame; the UI keeps its state.
LayoutAudit audit_layout(UiService& ui, const LayoutAuditDesc& desc = {});

} // namespace eng
