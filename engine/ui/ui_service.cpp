/*
 * Lays out the canvas trees, routes touches and the mouse to controls, and turns the result into
 * draw commands. layout() flattens the active nodes into elements_, parents before children and
 * lower canvases first; hit tests read that array backwards and drawing reads it forwards, so what
 * is drawn last is touched first. route_input() lays out, routes the reported fingers, ends those
 * that vanished, finds the hovered control and publishes axes. pointers_ remembers between frames
 * who holds a finger. Rectangles stay in canvas units with y up until to_window() converts them to
 * window coordinates with y down.
 */
#include "engine/ui/ui_service.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/onscreen_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

namespace eng {

// A node's place in layout: its rectangle in its own (unscaled) frame, the affine map from
// that frame to canvas units (x -> t + s * x), and what it inherits from above.
struct UiService::Frame {
    UiRect local;
    Vec2 t{0}, s{1};
    UiRect clip; // canvas units; what this node's children may cover
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
    UiRect world() const {
        // A negative scale swaps the corners, so min and max are rebuilt: 10..20 with s -1 and t 0
        // becomes -20..-10.
        const Vec2 a = t + s * local.min, b = t + s * local.max;
        return {glm::min(a, b), glm::max(a, b)};
    }
};

// One node as walk() left it. The raw node pointer is valid only while handle is, so code that
// runs after handlers must test handle first.
struct UiService::Element {
    Handle<Node> handle;
    Node* node = nullptr;
    int canvas = 0;
    UiRect rect; // canvas units
    UiRect clip; // canvas units
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
    bool hit_area = false;
    bool has_selectable = false;
    bool has_publisher = false;
    UiGraphic* graphic = nullptr;
};

enum : uint32_t {
    kRect = 1,
    kGroup = 2,
    kMask = 4,
    kGraphic = 8,
    kArea = 16,
    kSelectable = 32,
    kPublisher = 64,
    // Set on every classified type, so a cached type without a UI role is nonzero and scan() can
    // skip it with one comparison.
    kKnown = 1u << 31,
};

// The UI components on one node (active and enabled ones only).
struct UiService::NodeUi {
    const RectTransform* rt = nullptr;
    const CanvasGroup* group = nullptr;
    UiGraphic* graphic = nullptr;
    bool mask = false, area = false, selectable = false, publisher = false;
};

// Runs the dynamic_casts once per registered type and afterwards answers from kinds_, keyed by the
// type_info pointer. Layout asks this for the active components of the nodes it visits, so the
// cache matters.
uint32_t UiService::kinds_of(const Component& c) const {
    const void* key = c.type_info();
    if (key) {
        auto it = kinds_.find(key);
        if (it != kinds_.end()) return it->second;
    }
    const Component* p = &c;
    uint32_t k = kKnown;
    if (dynamic_cast<const RectTransform*>(p)) k |= kRect;
    if (dynamic_cast<const CanvasGroup*>(p)) k |= kGroup;
    if (dynamic_cast<const RectMask*>(p)) k |= kMask;
    if (dynamic_cast<const UiGraphic*>(p)) k |= kGraphic;
    // Controls without a graphic of their own still take touches over their rectangle.
    if (dynamic_cast<const Joystick*>(p) || dynamic_cast<const TouchPad*>(p) ||
        dynamic_cast<const ScrollView*>(p))
        k |= kArea;
    if (dynamic_cast<const Selectable*>(p)) k |= kSelectable;
    if (dynamic_cast<const UiAxisPublisher*>(p)) k |= kPublisher;
    if (key) kinds_[key] = k; // unregistered types have no key: classified every time
    return k;
}

UiService::NodeUi UiService::scan(const Node& node) const {
    NodeUi u;
    for (const auto& c : node.components()) {
        if (!c->is_active_and_enabled()) continue;
        const uint32_t k = kinds_of(*c);
        if (k == kKnown) continue;
        // The first active component of a kind wins. The static_casts rely on kinds_of() having
        // set the bit through a dynamic_cast to the same class.
        if ((k & kRect) && !u.rt) u.rt = static_cast<const RectTransform*>(c.get());
        if ((k & kGroup) && !u.group) u.group = static_cast<const CanvasGroup*>(c.get());
        if ((k & kGraphic) && !u.graphic) u.graphic = static_cast<UiGraphic*>(c.get());
        u.mask = u.mask || (k & kMask);
        u.area = u.area || (k & kArea);
        u.selectable = u.selectable || (k & kSelectable);
        u.publisher = u.publisher || (k & kPublisher);
    }
    return u;
}

// One finger from press to release. A finger that hit nothing also gets an entry, with no owner.
struct UiService::Pointer {
    long long id = 0;
    Handle<Component> owner;  // the control holding the finger (may be gone)
    Handle<Component> scroll; // a scroll view the owner hands long drags to
    Handle<Canvas> canvas;
    Vec2 press{0}, last{0}; // canvas units
    bool consumed = false;  // over the UI (not the touch pad)
    // Cleared before each routing pass and set when the finger is reported; an entry still false
    // afterwards was lost and gets cancelled.
    bool seen = false;
};

namespace {

enum Phase { kBegan, kMoved, kEnded, kCancelled };

template <class T> T* active_component(const Node& n) {
    for (const auto& c : n.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->is_active_and_enabled()) return t;
    return nullptr;
}

UiPointerHandler* as_handler(Component* c) {
    return c ? dynamic_cast<UiPointerHandler*>(c) : nullptr;
}

} // namespace

UiService::UiService(UiServiceDesc desc) : desc_(desc) {
    set_screen_size(desc.screen_width, desc.screen_height);
    set_font_metrics(desc.font_metrics);
}

UiService::~UiService() = default;

void UiService::set_screen_size(int width, int height) {
    // A minimised window reports 0x0; keep a usable size so layout never divides by zero.
    screen_ = {float(std::max(width, 1)), float(std::max(height, 1))};
    idle_ = false; // what lies under the mouse moved
}

void UiService::set_font_metrics(const FontMetrics* metrics) {
    // Null selects the approximate metrics, so metrics_ can be dereferenced without a test.
    metrics_ = metrics ? metrics : &approx_font_metrics();
}

// --- canvases ---

void UiService::add_canvas(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
        canvases_.emplace_back(canvas);
}

void UiService::remove_canvas(Canvas* canvas) {
    // Also sweeps out handles whose canvas is already gone.
    std::erase_if(canvases_, [&](const Handle<Canvas>& h) { return !h || h.get() == canvas; });
}

std::vector<Canvas*> UiService::sorted_canvases() const {
    std::vector<Canvas*> out;
    for (const Handle<Canvas>& h : canvases_) {
        Canvas* c = h.get();
        if (!c || !c->is_active_and_enabled()) continue;
        // The search starts above the canvas's own node, so a canvas cannot count as its own
        // ancestor.
        const Node* parent = c->node()->parent();
        if (parent && parent->get_component_in_parent<Canvas>())
            continue; // nested: part of the outer tree
        out.push_back(c);
    }
    // Lowest first, which puts later canvases on top. Equal sort_order falls back to creation
    // order.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sort_order != b->sort_order) return a->sort_order < b->sort_order;
        return a->creation_order() < b->creation_order();
    });
    return out;
}

// --- layout ---

UiService::Frame UiService::canvas_frame(const Canvas& canvas, float& scale) const {
    scale = canvas.scale_factor(screen_);
    Frame f;
    // Canvas units are window units divided by the scale: a 1280 x 720 window at scale 2 gives a
    // 640 x 360 root.
    f.local = {{0, 0}, screen_ / scale};
    f.clip = f.local;
    return f;
}

UiService::Frame UiService::child_frame(const Frame& parent, const Node& node, const NodeUi& u,
                                        bool canvas_root) {
    Frame f = parent;
    // The root keeps the rectangle canvas_frame() gave it; its own RectTransform and scale are not
    // applied.
    if (!canvas_root) {
        // Placed in the parent's unscaled frame. Scale enters only through t and s, so the
        // children of a scaled node are laid out as if it had none.
        f.local = layout_rect(parent.local, u.rt);
        if (u.rt) {
            const Vec3 ls = node.local_scale();
            const Vec2 k{ls.x, ls.y};
            if (k != Vec2{1, 1}) {
                // Scale about the pivot: x -> P + k (x - P), then the parent's map.
                const Vec2 p = f.local.min + f.local.size() * u.rt->pivot;
                // With an identity parent, a rectangle 100..200, pivot 0.5 and k 2: p is 150 and t
                // is 150 - 300 = -150, so the edges land on 50 and 250 and the middle stays at
                // 150.
                f.t = parent.t + parent.s * (p - k * p);
                f.s = parent.s * k;
            }
        }
    }
    if (const CanvasGroup* g = u.group) {
        // Replaces the inherited values outright, so this group can be opaque and usable inside a
        // faded, disabled one. Otherwise alphas multiply, 0.5 inside 0.5 giving 0.25, and a single
        // false above wins.
        if (g->ignore_parent_groups) {
            f.alpha = g->alpha, f.interactable = g->interactable, f.blocks = g->blocks_raycasts;
        } else {
            f.alpha *= g->alpha;
            f.interactable = f.interactable && g->interactable;
            f.blocks = f.blocks && g->blocks_raycasts;
        }
    }
    return f;
}

// Computes one node's frame from its ancestors without using elements_, so it does not depend on
// when layout() last ran. Returns false when no Canvas is found above; the frame then hangs from a
// fixed 1280 x 720 root at scale 1. The steps must stay in line with walk(), or touches and
// drawing would disagree with rect_of().
bool UiService::frame_of(const Node& node, Frame& out, float& scale) const {
    std::vector<const Node*> chain;
    const Node* root = nullptr;
    for (const Node* n = &node; n; n = n->parent()) {
        chain.push_back(n);
        if (n->get_component<Canvas>()) root = n; // the outermost canvas owns the tree
    }
    if (!root) {
        scale = 1;
        out = Frame{};
        out.local = out.clip = {{0, 0}, {1280, 720}};
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            out = child_frame(out, **it, scan(**it), false);
        return false;
    }
    Frame f = canvas_frame(*root->get_component<Canvas>(), scale);
    bool started = false;
    // The chain was gathered from the node upwards, so it is read in reverse. Nodes above the
    // outermost canvas do not contribute.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it == root) started = true;
        if (!started) continue;
        // At this point f still belongs to the parent, so f.world() is the mask's rectangle. As in
        // walk(), a mask clips its children and not itself.
        if (*it != root && (*it)->parent() && active_component<RectMask>(*(*it)->parent()))
            f.clip = intersect(f.clip, f.world());
        f = child_frame(f, **it, scan(**it), *it == root);
    }
    out = f;
    return true;
}

void UiService::layout() {
    elements_.clear();
    frame_canvases_.clear();
    const std::vector<Canvas*> canvases = sorted_canvases();
    for (size_t i = 0; i < canvases.size(); ++i) {
        CanvasInfo info;
        info.canvas = canvases[i];
        const Frame root = canvas_frame(*canvases[i], info.scale);
        info.first = elements_.size();
        frame_canvases_.push_back(info);
        walk(*canvases[i]->node(), root, int(i), true);
        // walk() appends to elements_, so the end of this canvas's range is known only now.
        frame_canvases_.back().end = elements_.size();
    }
}

void UiService::walk(Node& node, const Frame& parent, int canvas_index, bool canvas_root) {
    const NodeUi u = scan(node);
    const Frame f = child_frame(parent, node, u, canvas_root);
    Element e;
    e.handle = &node;
    e.node = &node;
    e.canvas = canvas_index;
    e.rect = f.world();
    e.clip = parent.clip;
    e.alpha = f.alpha;
    e.interactable = f.interactable;
    e.blocks = f.blocks;
    e.graphic = u.graphic;
    e.hit_area = u.area || (u.graphic && u.graphic->raycast_target);
    e.has_selectable = u.selectable;
    e.has_publisher = u.publisher;
    elements_.push_back(e);

    // The mask narrows the clip handed to the children, while the element stored above keeps the
    // parent's clip.
    Frame inner = f;
    if (u.mask) inner.clip = intersect(parent.clip, e.rect);
    // Children may be added by handlers later in the frame; iterate by index.
    for (size_t i = 0; i < node.child_count(); ++i) {
        Node* child = node.child(i);
        // Skipping an inactive or dying child drops its whole subtree from drawing, hit tests and
        // lookups by name.
        if (child->active_self() && !child->destroying()) walk(*child, inner, canvas_index, false);
    }
}

UiRect UiService::rect_of(const Node& node) const {
    Frame f;
    float scale = 1;
    frame_of(node, f, scale);
    return f.world();
}

float UiService::scale_of(const Node& node) const {
    Frame f;
    float scale = 1;
    frame_of(node, f, scale);
    return scale;
}

bool UiService::groups_interactable(const Node& node) const {
    Frame f;
    float scale = 1;
    frame_of(node, f, scale);
    return f.interactable;
}

std::vector<UiLaidOut> UiService::laid_out() {
    layout();
    std::vector<UiLaidOut> out;
    out.reserve(elements_.size());
    for (const Element& e : elements_) {
        const float scale = frame_canvases_[size_t(e.canvas)].scale;
        out.push_back({.node = e.node,
                       .canvas = e.canvas,
                       .rect = to_window(e.rect, scale),
                       .clip = to_window(e.clip, scale),
                       .scale = scale,
                       .alpha = e.alpha,
                       .interactable = e.interactable,
                       .blocks = e.blocks,
                       .hit_area = e.hit_area,
                       .graphic = e.graphic});
    }
    return out;
}

UiRect UiService::to_window(const UiRect& r, float scale) const {
    // Flipping y swaps the edges, so max.y yields the new minimum. In a window 720 high at scale
    // 2, y 10..60 becomes 600..700.
    return {{r.min.x * scale, screen_.y - r.max.y * scale},
            {r.max.x * scale, screen_.y - r.min.y * scale}};
}

Vec2 UiService::to_canvas(Vec2 p, float scale) const {
    // Inverse of to_window() for a point: window y 600 of 720 at scale 2 gives canvas y 60.
    return Vec2{p.x, screen_.y - p.y} / scale;
}

// --- touches ---

int UiService::hit_test(Vec2 window_point) const {
    for (size_t ci = frame_canvases_.size(); ci-- > 0;) {
        const CanvasInfo& info = frame_canvases_[ci];
        const Vec2 p = to_canvas(window_point, info.scale);
        for (size_t i = info.end; i-- > info.first;) {
            const Element& e = elements_[i];
            // The clip test keeps a list row that is scrolled out of its mask from taking touches.
            // An element with blocks false lets the touch fall through to what lies beneath.
            if (e.blocks && e.hit_area && e.rect.contains(p) && e.clip.contains(p)) return int(i);
        }
    }
    return -1;
}

UiPointerHandler* UiService::handler_for(int element, Component** owner) const {
    const Element& e = elements_[size_t(element)];
    const Node* top = frame_canvases_[size_t(e.canvas)].canvas->node();
    // The hit graphic need not handle touches itself: a label inside a button leads up to the
    // button. The climb ends at the canvas's node, so nothing above it can claim the finger.
    for (const Node* n = e.node; n; n = n->parent()) {
        for (const auto& c : n->components()) {
            if (!c->is_active_and_enabled()) continue;
            if (UiPointerHandler* h = as_handler(c.get())) {
                *owner = c.get();
                return h;
            }
        }
        if (n == top) break;
    }
    *owner = nullptr;
    return nullptr;
}

// The result points into pointers_, so adding or erasing an entry invalidates it.
UiService::Pointer* UiService::find_pointer(long long id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {
// The owner while it can still take events; null once it went away or inactive.
Component* live_owner(const Handle<Component>& h) {
    Component* c = h.get();
    return c && c->is_active_and_enabled() ? c : nullptr;
}
} // namespace

void UiService::end_pointer(Pointer& p, Vec2 window_point, bool cancelled) {
    if (Component* c = live_owner(p.owner)) {
        Canvas* canvas = p.canvas.get();
        const float scale = canvas ? canvas->scale_factor(screen_) : 1.0f;
        UiPointerEvent ev{p.id, to_canvas(window_point, scale), p.press,
                          to_canvas(window_point, scale) - p.last};
        // Computed afresh, because the owner may have moved since the last layout. Being inside
        // also requires being within the clip, so lifting over a masked-off part counts as
        // outside.
        Frame f;
        float s = 1;
        frame_of(*c->node(), f, s);
        const bool inside = f.world().contains(ev.position) && f.clip.contains(ev.position);
        // A cancelled touch reports inside as false wherever it ended, so a handler that tests
        // only that flag still does not act.
        as_handler(c)->ui_pointer_up(ev, inside && !cancelled, cancelled);
    }
    // Copied out first, because p refers to an entry that erase_if is about to remove.
    const long long id = p.id;
    std::erase_if(pointers_, [&](const Pointer& q) { return q.id == id; });
}

void UiService::route_pointer(long long id, int phase, Vec2 wp, Engine& /*engine*/) {
    Pointer* p = find_pointer(id);
    if (phase == kBegan) {
        if (p) end_pointer(*p, wp, true); // a reused id: the old finger is gone
        Pointer np;
        np.id = id;
        np.seen = true;
        const int hit = hit_test(wp);
        if (hit >= 0) {
            Component* owner = nullptr;
            UiPointerHandler* h = handler_for(hit, &owner);
            // A hit without any handler still counts as over the UI, so a plain panel shields what
            // is behind it.
            np.consumed = !h || h->ui_consumes_pointer();
            if (h) {
                const CanvasInfo& info = frame_canvases_[size_t(elements_[size_t(hit)].canvas)];
                np.owner = owner;
                np.canvas = info.canvas;
                np.press = np.last = to_canvas(wp, info.scale);
                // Remembers the nearest active ScrollView above the owner; a later move past the
                // threshold may hand the finger to it.
                if (h->ui_yields_drag())
                    for (Node* n = owner->node()->parent(); n; n = n->parent())
                        if (ScrollView* sv = active_component<ScrollView>(*n)) {
                            np.scroll = sv;
                            break;
                        }
                // Stored before the handler runs, so the handler can already ask touch_owner()
                // about this finger.
                pointers_.push_back(np);
                h->ui_pointer_down({id, np.press, np.press, {0, 0}});
                return;
            }
        }
        // A press on empty space is kept without an owner. Its later moves find this entry and
        // notify nobody, so sliding onto a button does not press it.
        pointers_.push_back(np);
        return;
    }
    if (!p) {
        // A finger that was down before the UI saw it (a scene load): never a UI touch.
        if (phase == kMoved) pointers_.push_back(Pointer{.id = id, .seen = true});
        return;
    }
    p->seen = true;
    if (phase == kEnded || phase == kCancelled) {
        end_pointer(*p, wp, phase == kCancelled);
        return;
    }
    Component* c = live_owner(p->owner);
    if (!c) return;
    Canvas* canvas = p->canvas.get();
    const float scale = canvas ? canvas->scale_factor(screen_) : 1.0f;
    const Vec2 pos = to_canvas(wp, scale);
    // A resting finger raises no drag events.
    if (pos == p->last) return;
    // Distance is taken from the press point in canvas units, not from the previous event, so a
    // slow drag adds up and crosses the threshold too.
    if (Component* sv = live_owner(p->scroll);
        sv && glm::length(pos - p->press) > desc_.drag_threshold) {
        // The drag belongs to the list, not to the button it started on.
        as_handler(c)->ui_pointer_up({id, pos, p->press, pos - p->last}, false, true);
        // The list owns the finger from here on, and clearing scroll prevents a second handover.
        p->owner = sv;
        p->scroll.reset();
        // The list gets a press at the original point and then the whole distance at once, so the
        // travel below the threshold is not lost: pressed at 100 and now at 112, its first delta
        // is 12.
        as_handler(sv)->ui_pointer_down({id, p->press, p->press, {0, 0}});
        as_handler(sv)->ui_pointer_drag({id, pos, p->press, pos - p->press});
        p->last = pos;
        return;
    }
    as_handler(c)->ui_pointer_drag({id, pos, p->press, pos - p->last});
    p->last = pos;
}

void UiService::begin_frame(Engine& engine) {
    route_input(engine);
}

void UiService::route_input(Engine& engine) {
    InputService* in = engine.service<InputService>();
    // Nothing to route: no finger and no mouse button now or at the end of the last routing,
    // the mouse where it was, and every control published zero then. The idle controls would
    // publish the same zeros and the layout is not needed; the hover is looked at again every
    // few frames, for what a panel opened under a resting mouse.
    if (in && idle_ && idle_frames_ < kIdleHoverFrames && in->touches().empty() &&
        pointers_.empty() && !in->mouse_held(0) && !in->mouse_down(0) && !in->mouse_up(0) &&
        in->mouse_position() == idle_mouse_) {
        ++idle_frames_;
        return;
    }
    idle_frames_ = 0;
    // Must precede routing, since hit_test() and handler_for() read elements_.
    layout();
    if (!in) {
        if (!warned_no_input_)
            log_warn("ui: no input service installed; touches and on-screen controls are idle");
        warned_no_input_ = true;
        publish_axes(nullptr);
        return;
    }
    for (Pointer& p : pointers_)
        p.seen = false;
    bool mouse_is_touch = false;
    for (const Touch& t : in->touches()) {
        // When the input service already reports the mouse as touch -1, the mouse branches below
        // are skipped, or one press would be routed twice.
        mouse_is_touch = mouse_is_touch || t.id == -1;
        const int phase = t.phase == TouchPhase::Began       ? kBegan
                          : t.phase == TouchPhase::Ended     ? kEnded
                          : t.phase == TouchPhase::Cancelled ? kCancelled
                                                             : kMoved;
        route_pointer(t.id, phase, t.position, engine);
    }
    // A captured mouse looks; it has no place on the screen to press or hover.
    const bool mouse_free = !in->pointer_capture();
    if (!mouse_is_touch && !mouse_free) {
        // Capture that starts during a press cancels that press instead of clicking where the
        // mouse happens to be.
        if (Pointer* p = find_pointer(-1)) end_pointer(*p, in->mouse_position(), true);
    } else if (!mouse_is_touch) {
        // The mouse acts as finger -1 while its left button is held.
        const Vec2 m = in->mouse_position();
        if (in->mouse_down(0)) {
            route_pointer(-1, kBegan, m, engine);
            // Press and release within one frame are both routed here, so a quick click is not
            // lost.
            if (in->mouse_up(0)) route_pointer(-1, kEnded, m, engine);
        } else if (in->mouse_up(0)) {
            route_pointer(-1, kEnded, m, engine);
        } else if (in->mouse_held(0)) {
            route_pointer(-1, kMoved, m, engine);
        } else if (Pointer* p = find_pointer(-1)) {
            end_pointer(*p, m, true); // the button went up without an edge (focus lost)
        }
    }
    // Fingers the input service no longer reports were released without an event.
    for (size_t i = 0; i < pointers_.size();) {
        if (pointers_[i].seen) {
            ++i;
            continue;
        }
        // end_pointer() erases the entry and the next one slides into its place, so i does not
        // advance. The position given does not decide anything about a click, because a cancelled
        // touch is reported as not inside.
        end_pointer(pointers_[i], {0, 0}, true);
    }

    hovered_.reset();
    if (mouse_free && !in->mouse_held(0)) {
        const int hit = hit_test(in->mouse_position());
        Component* owner = nullptr;
        // Stores the handler's node and not the hit graphic's, so hovering a label highlights the
        // button around it.
        if (hit >= 0 && handler_for(hit, &owner)) hovered_ = owner->node();
    }
    publish_axes(in);
    // The next frame may be skipped only if it would repeat this one. A finger still down, or an
    // axis that is not zero, keeps routing on.
    idle_ = pointers_.empty() && !in->mouse_held(0) &&
            std::all_of(axes_now_.begin(), axes_now_.end(),
                        [](const auto& kv) { return kv.second == 0; });
    idle_mouse_ = in->mouse_position();
}

void UiService::add_axis(std::string_view name, float value) {
    // Controls that share an axis add up without a clamp here: 0.5 and 0.25 give 0.75.
    axes_now_[std::string(name)] += value;
}

void UiService::publish_axes(InputService* in) {
    axes_now_.clear();
    for (const Element& e : elements_) {
        // Handlers have run since layout() and may have destroyed nodes, so the handle guards the
        // raw pointer.
        if (!e.has_publisher || !e.handle) continue;
        for (const auto& c : e.node->components())
            if (auto* p = dynamic_cast<UiAxisPublisher*>(c.get()); p && c->is_active_and_enabled())
                p->ui_publish_axes(*this);
    }
    if (!in) return;
    for (const auto& [name, v] : axes_now_)
        in->set_virtual_axis(name, v);
    // An axis whose control went away reads 0 from now on.
    for (const std::string& name : axes_published_)
        if (!axes_now_.contains(name)) in->set_virtual_axis(name, 0);
    // Remembers what was sent this time. An axis that is missing next time is set to zero once and
    // then forgotten.
    axes_published_.clear();
    for (const auto& kv : axes_now_)
        axes_published_.push_back(kv.first);
}

bool UiService::touch_is_over_ui(long long id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return p.consumed;
    return false;
}

bool UiService::any_touch_over_ui() const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [](const Pointer& p) { return p.consumed; });
}

Node* UiService::touch_owner(long long id) const {
    // An owner that has since been destroyed reads as null, the same answer as for an unknown id.
    for (const Pointer& p : pointers_)
        if (p.id == id) return p.owner ? p.owner->node() : nullptr;
    return nullptr;
}

void UiService::set_last_pressed(Node* node) {
    last_pressed_ = node;
    // The name is kept apart from the node so it can still be read after the node is gone, for
    // example when the click led to another scene.
    last_pressed_name_ = node ? node->name() : std::string();
}

// Drops what refers to the old scene's nodes, without sending ui_pointer_up. A finger still down
// comes back through the kMoved branch of route_pointer() as an ownerless entry, so it cannot
// press anything in the next scene until it lifts.
void UiService::scene_unloaded(Engine&) {
    pointers_.clear();
    hovered_.reset();
    idle_ = false;
    elements_.clear();
    frame_canvases_.clear();
}

// --- by name ---

Node* UiService::find(std::string_view name) const {
    // Reads the last layout without refreshing it, so inactive nodes are not found. Going
    // backwards makes the topmost of several equal names win.
    for (size_t i = elements_.size(); i-- > 0;)
        if (elements_[i].handle && elements_[i].node->name() == name) return elements_[i].node;
    return nullptr;
}

bool UiService::click(std::string_view name) {
    // Lays out afresh, so a button activated since the last frame can be found.
    layout();
    for (size_t i = elements_.size(); i-- > 0;) {
        const Element& e = elements_[i];
        if (!e.handle || e.node->name() != name) continue;
        // A node of that name without an active Button is passed over and the search goes on. A
        // button that refuses the click ends it, even if another of the same name lies beneath.
        if (Button* b = active_component<Button>(*e.node)) {
            if (b->click()) return true;
            log_warn("ui: button ", e.node->path(), " is not interactable; click ignored");
            return false;
        }
    }
    log_warn("ui: no active button named \"", name, "\" to click");
    return false;
}

std::optional<Vec2> UiService::window_point_of(std::string_view name) {
    layout();
    for (size_t i = elements_.size(); i-- > 0;) {
        const Element& e = elements_[i];
        // The point is the centre of the rectangle, whether or not a mask or another element
        // covers it there.
        if (e.handle && e.node->name() == name)
            return to_window(e.rect, frame_canvases_[size_t(e.canvas)].scale).center();
    }
    return std::nullopt;
}

Node* UiService::node_at(Vec2 window_point) {
    layout();
    const int hit = hit_test(window_point);
    // Returns the node of the hit element itself, not that of the control that would handle the
    // touch.
    return hit < 0 ? nullptr : elements_[size_t(hit)].node;
}

// --- drawing ---

void UiService::end_frame(Engine&) {
    draw_list_stale_ = true;
}

const UiDrawList& UiService::build_draw_list() {
    layout();
    draw_list_.clear();
    draw_list_stale_ = false;
    const Node* hover = hovered_.get();
    // Tints are applied in a full pass before anything is emitted. A button's target graphic may
    // come earlier in elements_ than the button, and tinting while drawing would show it in the
    // previous colour.
    for (const Element& e : elements_) {
        if (!e.has_selectable) continue;
        for (const auto& c : e.node->components())
            if (c->is_active_and_enabled() && (kinds_of(*c) & kSelectable))
                static_cast<const Selectable*>(c.get())->apply_tint(e.interactable,
                                                                    e.node == hover);
    }
    for (const Element& e : elements_)
        if (e.graphic) emit(e, frame_canvases_[size_t(e.canvas)].scale);
    return draw_list_;
}

namespace {
Color shade(const UiGraphic& g, float alpha) {
    const Color t = g.tint();
    // Group alpha affects opacity alone: colour alpha 0.8, tint alpha 0.5 and group alpha 0.5 give
    // 0.2.
    return {g.color.r * t.r, g.color.g * t.g, g.color.b * t.b, g.color.a * t.a * alpha};
}
} // namespace

void UiService::emit(const Element& e, float scale) {
    const UiRect box = to_window(e.rect, scale);
    const UiRect clip = to_window(e.clip, scale);
    const Color color = shade(*e.graphic, e.alpha);
    // Leaves out what cannot show: fully transparent, without area, or entirely outside its clip.
    if (color.a <= 0 || box.empty() || intersect(box, clip).empty()) return;

    if (const auto* img = dynamic_cast<const Image*>(e.graphic)) {
        UiDrawCmd cmd;
        // A texture takes precedence over a corner radius when choosing the kind, though the
        // radius is still passed along.
        cmd.kind = !img->texture.empty()    ? UiDrawKind::Image
                   : img->corner_radius > 0 ? UiDrawKind::RoundedRect
                                            : UiDrawKind::Rect;
        cmd.rect = box;
        cmd.clip = clip;
        cmd.color = color;
        cmd.texture = img->texture;
        cmd.corner_radius = img->corner_radius * scale;
        // Layout frames carry no rotation, so it affects the drawn image while the touch rectangle
        // stays upright.
        if (e.node->local_rotation() != identity_quat()) {
            float z = e.node->local_euler_angles().z;
            // Brings the angle below a half turn: 350 becomes -10, and the command gets 10.
            if (z > 180) z -= 360;
            cmd.rotation_degrees = -z; // anticlockwise on the canvas is clockwise on screen
        }
        // The pivot's y is flipped with the axis: 0.25 from the bottom is 0.75 from the top.
        if (const auto* rt = e.node->get_component<RectTransform>())
            cmd.pivot = {rt->pivot.x, 1 - rt->pivot.y};
        const float amount = clamp01(img->fill_amount);
        switch (img->fill_method) {
        case ImageFillMethod::None:
            break;
        case ImageFillMethod::Horizontal:
            cmd.fill = UiFillMode::Horizontal, cmd.fill_reverse = img->fill_origin == 1;
            break;
        case ImageFillMethod::Vertical:
            cmd.fill = UiFillMode::Vertical, cmd.fill_reverse = img->fill_origin == 1;
            break;
        case ImageFillMethod::Radial360:
            cmd.fill = UiFillMode::Radial360, cmd.fill_reverse = !img->fill_clockwise;
            break;
        }
        if (cmd.fill != UiFillMode::None) {
            // An empty fill needs no command. Without a fill method the amount is ignored, so an
            // image with amount 0 is still drawn whole.
            if (amount <= 0) return;
            cmd.fill_amount = amount;
        }
        if (img->preserve_aspect && !img->texture.empty()) {
            auto it = texture_sizes_.find(img->texture);
            if (it != texture_sizes_.end() && it->second.x > 0 && it->second.y > 0) {
                // The largest uniform scale that fits: a 50 x 50 texture in a 200 x 100 box gets k
                // = min(4, 2) = 2 and is drawn 100 x 100 in the middle.
                const float k = std::min(box.width() / it->second.x, box.height() / it->second.y);
                const Vec2 size = it->second * k, c = box.center();
                cmd.rect = {c - size * 0.5f, c + size * 0.5f};
            } else {
                // The texture's size is not known here, so the wish is passed on with the command.
                cmd.preserve_aspect = true;
            }
        }
        draw_list_.add(std::move(cmd));
        return;
    }
    if (const auto* text = dynamic_cast<const Text*>(e.graphic)) {
        if (text->text().empty()) return;
        const TextLayout& lay = text->layout(*metrics_, box.size(), scale);
        const float ascent = metrics_->ascent(lay.px, text->bold);
        const int col = int(text->alignment) % 3;
        for (const TextLine& l : lay.lines) {
            // A blank line keeps its slot, since the baselines of the others already allow for it,
            // but there is nothing to draw.
            if (l.end == l.begin) continue;
            UiDrawCmd cmd;
            cmd.kind = UiDrawKind::Text;
            // Layout positions run down from the box's top-left corner, as window coordinates do,
            // so they are added without a flip: a box at y 600 and a baseline of 20 give 620.
            cmd.baseline = {box.min.x + l.x, box.min.y + l.baseline};
            cmd.rect = {{cmd.baseline.x, cmd.baseline.y - ascent},
                        {cmd.baseline.x + l.width, cmd.baseline.y - ascent + lay.line_height}};
            cmd.clip = clip;
            cmd.color = color;
            cmd.text = std::string(l.text(text->text()));
            cmd.font_px = lay.px;
            cmd.bold = text->bold;
            cmd.align = col == 0   ? UiTextAlign::Left
                        : col == 1 ? UiTextAlign::Center
                                   : UiTextAlign::Right;
            draw_list_.add(std::move(cmd));
        }
    }
}

} // namespace eng
