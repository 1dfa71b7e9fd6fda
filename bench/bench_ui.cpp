// UI benchmarks.
//
// UiFrame: one frame of a menu screen (a canvas, 60 panels each with a rounded button and a
// label): our service's layout walk, tint pass and draw-list build, against a plain loop that
// emits the same quads and text lines from rectangles computed once beforehand. The ratio is
// the price of retained layout (anchors, groups, masks, controls) per frame.
//
// TextLayout: 60 labels given new text and laid out through Text (set_text, then layout, which
// checks and fills its cache) against layout_text on the same strings. TextLayoutUnchanged:
// the same labels unchanged, a cache hit each.
//
// Figures in bench/RESULTS.md (bench/run.sh --benchmark_filter='UiFrame|TextLayout').
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_service.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kPanels = 60;

struct Menu {
    eng::Engine engine;
    eng::UiService* ui = nullptr;
    std::vector<eng::Text*> labels;
    Menu() {
        eng::register_ui_types(engine.types());
        ui = &engine.add_service(std::make_unique<eng::UiService>());
        eng::Node* root = engine.scene().create_node("Canvas");
        root->add_component<eng::Canvas>();
        for (int i = 0; i < kPanels; ++i) {
            eng::Node* panel = engine.scene().create_node("Panel " + std::to_string(i), root);
            auto* rt = panel->add_component<eng::RectTransform>();
            rt->place({0, 0}, {float(i % 10) * 120 + 20, float(i / 10) * 110 + 20}, {110, 100});
            auto* img = panel->add_component<eng::Image>();
            img->corner_radius = 12;
            panel->add_component<eng::Button>();
            eng::Node* label = engine.scene().create_node("Label", panel);
            label->add_component<eng::RectTransform>()->stretch();
            auto* t = label->add_component<eng::Text>();
            t->set_text("Level " + std::to_string(i + 1));
            t->font_size = 22;
            t->alignment = eng::TextAnchor::MiddleCenter;
            labels.push_back(t);
        }
        ui->build_draw_list();
    }
};

void UiFrame_Ours(benchmark::State& state) {
    Menu menu;
    for (auto _ : state) {
        const eng::UiDrawList& list = menu.ui->build_draw_list();
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(UiFrame_Ours);

void UiFrame_Baseline(benchmark::State& state) {
    Menu menu;
    // The same commands from rectangles and layouts worked out once.
    struct Item {
        eng::UiRect quad;
        eng::TextLayout text;
        std::string label;
        eng::UiRect box;
    };
    std::vector<Item> items;
    const eng::FontMetrics& m = menu.ui->font_metrics();
    for (eng::Text* t : menu.labels) {
        const eng::UiRect r = menu.ui->to_window(menu.ui->rect_of(*t->node()), 1);
        items.push_back({r,
                         eng::layout_text(m, {.text = t->text(),
                                              .px = 22,
                                              .box = r.size(),
                                              .anchor = eng::TextAnchor::MiddleCenter,
                                              .wrap = true}),
                         t->text(), r});
    }
    eng::UiDrawList list;
    const eng::UiRect screen{{0, 0}, {1280, 720}};
    for (auto _ : state) {
        list.clear();
        for (const Item& it : items) {
            eng::UiDrawCmd q;
            q.kind = eng::UiDrawKind::RoundedRect;
            q.rect = it.quad;
            q.clip = screen;
            q.corner_radius = 12;
            list.add(std::move(q));
            for (const eng::TextLine& l : it.text.lines) {
                eng::UiDrawCmd c;
                c.kind = eng::UiDrawKind::Text;
                c.baseline = {it.box.min.x + l.x, it.box.min.y + l.baseline};
                c.rect = {c.baseline, c.baseline + eng::Vec2{l.width, it.text.line_height}};
                c.clip = screen;
                c.text = std::string(l.text(it.label));
                c.font_px = it.text.px;
                list.add(std::move(c));
            }
        }
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(UiFrame_Baseline);

// Label texts that change every frame (a score, a timer): each iteration lays out 60 of them,
// none the same as the label's last.
std::vector<std::string> changing_texts() {
    std::vector<std::string> out;
    for (int i = 0; i < 997; ++i)
        out.push_back("Score " + std::to_string(i * 7919 % 100000) + " of " +
                      std::to_string(i + 1));
    return out;
}

void TextLayout_Ours(benchmark::State& state) {
    Menu menu;
    const eng::FontMetrics& m = menu.ui->font_metrics();
    const std::vector<std::string> texts = changing_texts();
    size_t next = 0;
    for (auto _ : state)
        for (eng::Text* t : menu.labels) {
            t->set_text(texts[next++ % texts.size()]);
            benchmark::DoNotOptimize(t->layout(m, {110, 100}, 1).lines.size());
        }
}
BENCHMARK(TextLayout_Ours);

void TextLayout_Baseline(benchmark::State& state) {
    Menu menu;
    const eng::FontMetrics& m = menu.ui->font_metrics();
    const std::vector<std::string> texts = changing_texts();
    size_t next = 0;
    for (auto _ : state)
        for (size_t i = 0; i < menu.labels.size(); ++i)
            benchmark::DoNotOptimize(eng::layout_text(m, {.text = texts[next++ % texts.size()],
                                                          .px = 22,
                                                          .box = {110, 100},
                                                          .anchor = eng::TextAnchor::MiddleCenter,
                                                          .wrap = true})
                                         .lines.size());
}
BENCHMARK(TextLayout_Baseline);

// The 60 labels unchanged: what a frame pays for text that did not change (the cache hit).
void TextLayoutUnchanged(benchmark::State& state) {
    Menu menu;
    const eng::FontMetrics& m = menu.ui->font_metrics();
    for (auto _ : state)
        for (eng::Text* t : menu.labels)
            benchmark::DoNotOptimize(t->layout(m, {110, 100}, 1).lines.size());
}
BENCHMARK(TextLayoutUnchanged);

} // namespace
