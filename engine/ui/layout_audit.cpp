/*
 * Checks a laid-out UI for text that does not fit, things off the screen, and texts or controls
 * that collide with each other or with reserved slots. The audit first turns the service's
 * laid-out entries into items with a kind, a box and a visible part, then marks those hidden under
 * opaque images, and only then compares what is left. That order matters, because a screen behind
 * a full cover would otherwise be reported against the one in front. Findings carry node paths and
 * rectangles, which the report prints as plain text.
 */
#include "engine/ui/layout_audit.h"

#include "engine/core/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/onscreen_controls.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_service.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace eng {

const char* layout_issue_name(LayoutIssue issue) {
    switch (issue) {
    case LayoutIssue::Overlap:
        return "overlap";
    case LayoutIssue::TextTooBig:
        return "text too big";
    case LayoutIssue::OffScreen:
        return "off screen";
    case LayoutIssue::UnderSlot:
        return "under slot";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new issue lacks a name.
    return "?";
}

namespace {

enum class Kind { Other, Text, Control };

struct Item {
    // Points into the list held by audit_layout, which must outlive the items and not change size.
    const UiLaidOut* e = nullptr;
    Kind kind = Kind::Other;
    UiRect box;   // ink for texts, the rectangle otherwise; uncut
    UiRect shown; // box cut by the masks above
    bool visible = false;
    bool covered = false;
    bool broken_word = false; // a text's word wider than its box
};

std::string fmt_rect(const UiRect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0fx%.0f at (%.0f,%.0f)", r.width(), r.height(), r.min.x,
                  r.min.y);
    return buf;
}

std::string quoted(const Text& t) {
    std::string s = t.text();
    std::replace(s.begin(), s.end(), '\n', ' ');
    // The limit counts bytes: 45 plus the three dots makes 48, so the result never exceeds it
    // before the quotes are added.
    if (s.size() > 48) s = s.substr(0, 45) + "...";
    return "\"" + s + "\"";
}

bool is_control(const Node& n) {
    for (const auto& c : n.components()) {
        // A disabled control does not count, so its node is treated as plain decoration or text.
        if (!c->is_active_and_enabled()) continue;
        if (dynamic_cast<const Selectable*>(c.get()) || dynamic_cast<const Joystick*>(c.get()))
            return true;
    }
    return false;
}

// Strict: a node is not its own ancestor, so callers that care about the same node test for it
// separately.
bool is_ancestor(const Node* a, const Node* of) {
    for (const Node* n = of->parent(); n; n = n->parent())
        if (n == a) return true;
    return false;
}

bool contains(const UiRect& outer, const UiRect& inner, float tol) {
    return inner.min.x >= outer.min.x - tol && inner.min.y >= outer.min.y - tol &&
           inner.max.x <= outer.max.x + tol && inner.max.y <= outer.max.y + tol;
}

// The common area must be wider and taller than tol, so edges that merely touch do not count. With
// tol 1, an overlap of 10 by 0.5 px is ignored.
bool shares(const UiRect& a, const UiRect& b, float tol) {
    const UiRect i = intersect(a, b);
    return i.width() > tol && i.height() > tol;
}

// The graphic must not be null; callers check that first. Colour, tint and group alpha multiply,
// so 0.5 * 1 * 0.5 gives 0.25.
float shown_alpha(const UiLaidOut& e) {
    const Color t = e.graphic->tint();
    return e.graphic->color.a * t.a * e.alpha;
}

// The ink of a text's laid-out lines in window pixels, and whether a word had to be broken
// between letters (it is wider than the box).
UiRect text_ink(const UiService& ui, const UiLaidOut& e, const Text& text, bool& broken_word) {
    const FontMetrics& m = ui.font_metrics();
    const TextLayout& lay = text.layout(m, e.rect.size(), e.scale);
    const float ascent = m.ascent(lay.px, text.bold);
    // Starts inside out, so the first line with characters sets both corners. If no line has any,
    // it stays inverted and the end of the function returns an empty rectangle at the box's
    // centre.
    UiRect ink{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const TextLine& l : lay.lines) {
        if (l.end == l.begin) continue;
        const Vec2 top{e.rect.min.x + l.x, e.rect.min.y + l.baseline - ascent};
        ink.min = glm::min(ink.min, top);
        ink.max = glm::max(ink.max, top + Vec2{l.width, lay.px});
    }
    broken_word = false;
    // Words are split at spaces and newlines and measured at lay.px, the size the layout settled
    // on, not at font_size. The half pixel absorbs rounding: in a 100 px box a word of 100.4
    // passes and one of 100.6 is flagged.
    if (text.wrap) {
        const std::string& s = text.text();
        size_t i = 0;
        while (i < s.size()) {
            const size_t end = s.find_first_of(" \n", i);
            const std::string_view word(s.data() + i,
                                        (end == std::string::npos ? s.size() : end) - i);
            if (!word.empty() && m.measure(word, lay.px, text.bold) > e.rect.width() + 0.5f)
                broken_word = true;
            if (end == std::string::npos) break;
            i = end + 1;
        }
    }
    if (ink.min.x > ink.max.x) return {e.rect.center(), e.rect.center()};
    return ink;
}

} // namespace

LayoutAudit audit_layout(UiService& ui, const LayoutAuditDesc& desc) {
    LayoutAudit out;
    out.screen = ui.screen_size();
    // Kept in a local for the whole audit because the items hold pointers to its elements.
    const std::vector<UiLaidOut> all = ui.laid_out();
    const float tol = desc.tolerance_px;
    const UiRect window{{0, 0}, out.screen};

    std::vector<Item> items;
    items.reserve(all.size());
    std::vector<const Node*> skipped;
    for (const UiLaidOut& e : all) {
        if (desc.skip) {
            // A skipped node takes its subtree with it, as long as the parent comes before its
            // children in the list. Dropped children are remembered as well.
            bool under = desc.skip(*e.node);
            for (const Node* s : skipped)
                under = under || is_ancestor(s, e.node);
            if (under) {
                skipped.push_back(e.node);
                continue;
            }
        }
        Item it;
        it.e = &e;
        it.box = e.rect;
        const auto* text = dynamic_cast<const Text*>(e.graphic);
        if (text && !text->text().empty()) {
            it.kind = Kind::Text;
            bool broken = false;
            it.box = text_ink(ui, e, *text, broken);
            it.visible = shown_alpha(e) > 0.01f;
            it.broken_word = broken;
        } else if (is_control(*e.node)) {
            it.kind = Kind::Control;
            // A control without a graphic still counts as visible, since it can take touches with
            // nothing drawn. An empty text that is not a control ends up invisible in the branch
            // below.
            it.visible = !e.graphic || shown_alpha(e) > 0.01f;
        } else {
            it.visible = e.graphic && !text && shown_alpha(e) > 0.01f;
        }
        it.shown = intersect(it.box, e.clip);
        // Something cut away entirely by its masks is dropped from the checks, as is anything
        // whose own rectangle is empty.
        it.visible = it.visible && !it.shown.empty() && !e.rect.empty();
        items.push_back(it);
    }

    // Covers: a later image that takes touches and hides what is under it.
    for (size_t c = 0; c < items.size(); ++c) {
        const UiLaidOut& ce = *items[c].e;
        const bool cover = items[c].visible && ce.blocks && ce.hit_area &&
                           dynamic_cast<const Image*>(ce.graphic) &&
                           shown_alpha(ce) >= desc.cover_alpha;
        if (!cover) continue;
        const UiRect cbox = intersect(ce.rect, ce.clip);
        // Only earlier items can be hidden, since later ones draw on top.
        for (size_t k = 0; k < c; ++k) {
            Item& it = items[k];
            // A parent is not hidden by its own child, so a button stays live when an image inside
            // it fills its whole area.
            if (!it.visible || it.covered || is_ancestor(it.e->node, ce.node)) continue;
            if (it.e->node == ce.node || is_ancestor(ce.node, it.e->node)) continue;
            // There is no tolerance here: an item counts as covered only when its whole visible
            // part lies inside a single cover. One that sticks out by a pixel is still checked.
            if (contains(cbox, it.shown, 0)) it.covered = true;
        }
    }

    const auto live = [](const Item& it) { return it.visible && !it.covered; };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (!live(a)) continue;
        const std::string what =
            a.kind == Kind::Text ? quoted(*static_cast<const Text*>(a.e->graphic)) + " " : "";
        // Off screen, where no mask hides the part outside.
        const bool unmasked = contains(a.e->clip, window, tol);
        if (unmasked && !contains(window, a.box, tol))
            out.findings.push_back(
                {LayoutIssue::OffScreen, a.e->node->path(), "", a.box, window,
                 what + fmt_rect(a.box) + " on a screen of " + fmt_rect(window)});
        // Compares the uncut ink with the text's own rectangle, so text cut by a mask is still
        // judged by the room it needs. A broken word is reported even if the wrapped lines fit.
        if (a.kind == Kind::Text && (a.broken_word || !contains(a.e->rect, a.box, tol)))
            out.findings.push_back(
                {LayoutIssue::TextTooBig, a.e->node->path(), "", a.box, a.e->rect,
                 what + "needs " + fmt_rect(a.box) + " in a box of " + fmt_rect(a.e->rect) +
                     (a.broken_word ? " (a word is broken between letters)" : "")});
        // Plain images stop here, so a background behind a label is not an overlap.
        if (a.kind == Kind::Other) continue;
        for (const LayoutSlot& s : desc.reserved)
            if (shares(a.shown, s.rect, tol))
                out.findings.push_back(
                    {LayoutIssue::UnderSlot, a.e->node->path(), s.name, a.shown, s.rect,
                     what + fmt_rect(a.shown) + " under " + s.name + " " + fmt_rect(s.rect)});
        // Starting at i + 1 reports a pair once and never tests an item against itself.
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            if (!live(b) || b.kind == Kind::Other) continue;
            if (!shares(a.shown, b.shown, tol)) continue;
            // A label inside its own button is meant to overlap it, so related nodes are left out.
            if (is_ancestor(a.e->node, b.e->node) || is_ancestor(b.e->node, a.e->node)) continue;
            const std::string bwhat =
                b.kind == Kind::Text ? quoted(*static_cast<const Text*>(b.e->graphic)) + " " : "";
            out.findings.push_back(
                {LayoutIssue::Overlap, a.e->node->path(), b.e->node->path(), a.shown, b.shown,
                 what + fmt_rect(a.shown) + " and " + bwhat + fmt_rect(b.shown)});
        }
    }
    return out;
}

std::string LayoutAudit::report(const std::string& where) const {
    std::ostringstream s;
    s << where << " at " << screen.x << "x" << screen.y << ": " << findings.size()
      << (findings.size() == 1 ? " finding\n" : " findings\n");
    for (const LayoutFinding& f : findings) {
        s << "  " << layout_issue_name(f.issue) << ": " << f.a;
        // Off-screen and oversized-text findings involve one node and leave b empty, so the arrow
        // appears only for overlaps and slots.
        if (!f.b.empty()) s << "  <->  " << f.b;
        s << "\n      " << f.detail << "\n";
    }
    return s.str();
}

} // namespace eng
