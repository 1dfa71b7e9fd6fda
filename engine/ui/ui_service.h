// UI service: layout, touch routing, on-screen control axes and the per-frame draw list.
//
// What it does, each frame:
//   begin_frame (add it after the InputService, so touches of this frame are known):
//     lays out every active canvas, hit-tests new touches and the mouse (finger -1 while the
//     left button is held) against raycast targets, top-most first (higher canvas sort_order,
//     then later in the hierarchy), and hands each finger to the control it landed on until it
//     lifts; then sums the joystick / touch pad axes and publishes them once through
//     InputService::set_virtual_axis. A frame with no finger, no mouse button and the mouse
//     where it was after a frame like it skips all of that, but for one in every few frames
//     that looks at the hover again.
//   end_frame (add it before the renderer): marks the draw list out of date; the first
//     `draw_list()` after it lays out again (after the late updates) and builds it, canvases
//     in sort_order, each in hierarchy order. A headless run that never draws never builds one.
// `touch_is_over_ui(id)` says whether a finger is owned by a UI control (not the touch pad),
// so look code never turns the view with a finger that started on a button.
//
// What it does not do: draw (the renderer consumes `draw_list()`), or read the platform (the
// InputService is fed by it, by tests and by the bot alike).
//
// Coordinates: layout in canvas units, +Y up from the canvas's bottom-left; touches, the mouse
// and the draw list in window pixels, origin top-left, +Y down.
//
//   engine.add_service(std::make_unique<InputService>(...));
//   auto& ui = engine.add_service(std::make_unique<UiService>());
//   ui.set_screen_size(1920, 1080);                     // the platform's drawable size
//   ui.click("Play");                                   // tests and the bot, by node name
//   Vec2 p = ui.window_point_of("Play");  input.touch(1, TouchPhase::Began, p.x, p.y);
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/subsystem.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/font_metrics.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class Canvas;
class Component;
class InputService;
class Node;
class UiPointerHandler;
class TypeRegistry;
class UiGraphic;

// Registers every UI component type (Canvas, CanvasGroup, RectMask, RectTransform, Image,
// Text, Button, HoldButton, Slider, Scrollbar, ScrollView, Joystick, TouchPad, UiCall).
void register_ui_types(TypeRegistry& reg);

// One UI node as laid out: its rectangle and what may show of it, in window pixels.
struct UiLaidOut {
    Node* node = nullptr;
    int canvas = 0;  // index into the frame's canvases, in drawing order
    UiRect rect;     // window pixels
    UiRect clip;     // what its masks leave visible, window pixels
    float scale = 1; // canvas units to window pixels
    float alpha = 1; // canvas-group alpha above and on it
    bool interactable = true;
    bool blocks = true;                 // takes touches (no CanvasGroup above lets them through)
    bool hit_area = false;              // a touch landing on it stops there
    const UiGraphic* graphic = nullptr; // the Image or Text it draws, or null
};

struct UiServiceDesc {
    int screen_width = 1280, screen_height = 720; // window pixels
    // Metrics for text layout; null uses the built-in approximation.
    const FontMetrics* font_metrics = nullptr;
    // A finger that moves this far (canvas units) on a button inside a scroll view scrolls it.
    float drag_threshold = 12;
};

class UiService final : public Subsystem {
public:
    explicit UiService(UiServiceDesc desc = {});
    ~UiService() override;

    // --- window ---
    void set_screen_size(int width, int height);
    Vec2 screen_size() const { return screen_; }
    void set_font_metrics(const FontMetrics* metrics);
    const FontMetrics& font_metrics() const { return *metrics_; }
    // Lets preserve-aspect images fit their texture (pixels); unknown textures are not fitted.
    void set_texture_size(const std::string& texture, Vec2 size) { texture_sizes_[texture] = size; }

    // --- the frame (Subsystem) ---
    void begin_frame(Engine& engine) override;
    void end_frame(Engine& engine) override;
    void scene_unloaded(Engine& engine) override;
    // Runs the input half of a frame without an engine frame, using `input` (tests, tools).
    void route_input(Engine& engine);
    // Lays out and builds the draw list now.
    const UiDrawList& build_draw_list();
    // The draw list of the frame that ended last, built on the first call after it.
    const UiDrawList& draw_list() { return draw_list_stale_ ? build_draw_list() : draw_list_; }

    // --- touches ---
    // A finger (the mouse is -1) owned by a UI control other than the touch pad.
    bool touch_is_over_ui(long long id) const;
    // Any finger (or the held mouse) owned by such a control this frame.
    bool any_touch_over_ui() const;
    // The node owning a finger, or null.
    Node* touch_owner(long long id) const;
    // The node of the last clicked or pressed button (for handlers that switch by name).
    Node* last_pressed() const { return last_pressed_.get(); }
    const std::string& last_pressed_name() const { return last_pressed_name_; }
    void set_last_pressed(Node* node);
    // The node the mouse hovers (top-most handler under it), or null.
    Node* hovered() const { return hovered_.get(); }

    // --- by name (tests, the bot, tools): the top-most active node of that name ---
    // Clicks the Button named `name` if it is active and interactable. False (logged) if not.
    bool click(std::string_view name);
    Node* find(std::string_view name) const;
    // Centre of the named node's rectangle in window pixels (top-left origin), for injecting
    // touches; nullopt when no active UI node has that name.
    std::optional<Vec2> window_point_of(std::string_view name);
    // The top-most node that takes a touch at a window point (what a finger there would
    // reach), or null.
    Node* node_at(Vec2 window_point);

    // --- layout queries ---
    // A node's rectangle in canvas units of its canvas (computed now), and that canvas's scale.
    UiRect rect_of(const Node& node) const;
    float scale_of(const Node& node) const;
    UiRect to_window(const UiRect& canvas_rect, float scale) const;
    Vec2 to_canvas(Vec2 window_point, float scale) const;
    // Interactable through every CanvasGroup above the node.
    bool groups_interactable(const Node& node) const;
    // Every active UI node as laid out now, in drawing order (canvases in sort_order, each in
    // hierarchy order): for tools that look at a whole screen (the layout audit).
    std::vector<UiLaidOut> laid_out();

    // --- axis publishing (UiAxisPublisher calls this during begin_frame) ---
    void add_axis(std::string_view name, float value);

    // --- plumbing for Canvas ---
    void add_canvas(Canvas* canvas);
    void remove_canvas(Canvas* canvas);
    uint64_t next_canvas_order() { return ++canvas_order_; }

private:
    struct Element;
    struct Frame;
    struct Pointer;
    void layout();
    void walk(Node& node, const Frame& parent, int canvas_index, bool canvas_root);
    struct NodeUi;
    NodeUi scan(const Node& node) const;
    uint32_t kinds_of(const Component& c) const;
    static Frame child_frame(const Frame& parent, const Node& node, const NodeUi& ui,
                             bool canvas_root);
    // The frame of `node` computed from its canvas down; false when it is under no canvas.
    bool frame_of(const Node& node, Frame& out, float& scale) const;
    Frame canvas_frame(const Canvas& canvas, float& scale) const;
    std::vector<Canvas*> sorted_canvases() const;
    int hit_test(Vec2 window_point) const; // element index or -1
    UiPointerHandler* handler_for(int element, Component** owner) const;
    void route_pointer(long long id, int phase, Vec2 window_point, Engine& engine);
    void publish_axes(InputService* input);
    void emit(const Element& e, float scale);
    Pointer* find_pointer(long long id);
    void end_pointer(Pointer& p, Vec2 window_point, bool cancelled);

    UiServiceDesc desc_;
    Vec2 screen_{1280, 720};
    const FontMetrics* metrics_ = nullptr;
    std::unordered_map<std::string, Vec2> texture_sizes_;
    std::vector<Handle<Canvas>> canvases_;
    uint64_t canvas_order_ = 0;

    struct CanvasInfo {
        Canvas* canvas = nullptr;
        float scale = 1;
        size_t first = 0, end = 0; // its elements
    };
    std::vector<CanvasInfo> frame_canvases_;
    std::vector<Element> elements_;
    // What each component type is to the UI, worked out once per type (casts are slow).
    mutable std::unordered_map<const void*, uint32_t> kinds_;
    std::vector<Pointer> pointers_;
    std::unordered_map<std::string, float> axes_now_;
    std::vector<std::string> axes_published_;
    Handle<Node> last_pressed_;
    std::string last_pressed_name_;
    Handle<Node> hovered_;
    UiDrawList draw_list_;
    bool draw_list_stale_ = true;
    bool idle_ = false; // the last routing ended with no finger, no button, all axes zero
    Vec2 idle_mouse_{0};
    int idle_frames_ = 0;                       // routings skipped since the last one
    static constexpr int kIdleHoverFrames = 12; // the hover is at most this many frames old
    bool warned_no_input_ = false;
};

} // namespace eng
