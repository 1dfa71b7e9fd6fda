/*
 * Turns the content folder's JSON into live scene nodes in two stages. Parsing expands prefabs,
 * merges overrides and checks each value against the registered field types, giving plain
 * descriptions that point into the parsed documents; building then creates nodes and components
 * from them and writes the values. References between nodes are queued during the build and
 * resolved once the tree stands, because a target may come later than its user. The documents must
 * stay alive until building is done, so each prepared scene holds them. Parsed prefabs are cached
 * behind a mutex and shared.
 */
#include "engine/content/content.h"

#include "engine/content/json_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace eng {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- parsed descriptions

struct ValueDesc {
    const FieldInfo* field;
    const json* value; // points into a document kept alive by the prepared scene
    int base;          // prefab instance the value was written in; -1: the scene's roots
    std::shared_ptr<const std::string> where; // "file: node 'path'", shared by a node's values
};

// Values are kept in the order they were read. An override on the same component appends to the
// list, so a plain value written later replaces the earlier one.
struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<ValueDesc> values;
};

struct NodeDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int base_id = -1; // set on a prefab instance root: values inside it are relative to it
    std::vector<ComponentDesc> comps;
    std::vector<NodeDesc> children;
};

struct Prepared {
    std::string file;
    std::vector<std::shared_ptr<const json>> docs;
    std::vector<NodeDesc> roots;
};

// Carries a finished message from fail() up to prepare_text or build_prefab, which catch it and
// hand it on as an error string.
struct LoadError {
    std::string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError{where + ": " + what};
}

std::string node_where(const std::string& file, const std::string& path) {
    return file + ": node '" + path + "'";
}

// ---------------------------------------------------------------- value checks

// Children nested deeper than this (prefab contents included) are refused. Shipped scenes
// nest under 10.
constexpr int kMaxNodeDepth = 64;

// A whole number that fits an int (1e12 or 4294967297 do not).
bool is_integral(const json& v) {
    int i = 0;
    return json_to_int(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i);
}

int int_of(const json& v) {
    int i = 0;
    json_to_int(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i);
    return i;
}

// A finite number a float holds with room to spare.
bool is_float(const json& v) {
    float f = 0;
    return json_to_float(v, -kMaxContentFloat, kMaxContentFloat, f);
}

bool is_number_array(const json& v, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    return std::all_of(v.begin(), v.end(), [](const json& e) { return is_float(e); });
}

// Euler degrees [x, y, z], or a quaternion [x, y, z, w] that is not all zeros (it has no
// direction to normalise to).
bool is_rotation(const json& v) {
    if (is_number_array(v, 3)) return true;
    if (!is_number_array(v, 4)) return false;
    double sq = 0;
    for (const json& e : v)
        sq += e.get<double>() * e.get<double>();
    return sq > 1e-12;
}

bool parse_hex_color(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Alpha starts at 255, so the short form is opaque: "#ff8000" gives 1, 0.502, 0, 1.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        const std::string part = s.substr(1 + i * 2, 2);
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
        // strtoul stops at the first character it cannot use, so a pair such as "g0" leaves `*end`
        // non-zero. `c` is written only after every pair has passed.
        if (!end || *end) return false;
    }
    c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

const char* type_name(FieldType t) {
    switch (t) {
    case FieldType::Int:
        return "an integer";
    case FieldType::Float:
        return "a number";
    case FieldType::Bool:
        return "true or false";
    case FieldType::String:
        return "a string";
    case FieldType::Vec2:
        return "an array of 2 numbers";
    case FieldType::Vec3:
        return "an array of 3 numbers";
    case FieldType::Vec4:
        return "an array of 4 numbers";
    case FieldType::Quat:
        return "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    case FieldType::Color:
        return "[r, g, b(, a)] or \"#rrggbb(aa)\"";
    case FieldType::Enum:
        return "one of the enum's names";
    case FieldType::NodeRef:
    case FieldType::ComponentRef:
        return "a node path";
    case FieldType::Prefab:
        return "a prefab name";
    case FieldType::List:
        return "an array";
    }
    return "?";
}

// Empty when fine, else what is wrong.
std::string check_scalar(FieldType t, const FieldInfo& f, const json& v) {
    bool ok = false;
    switch (t) {
    case FieldType::Int: {
        int i = 0;
        ok = json_to_int(v, f.min, f.max, i);
        // Tells a whole number outside the field's range from a value of the wrong kind, so that
        // the message can name the limits.
        if (!ok && is_integral(v))
            return "value " + json_describe(v) + " outside " + std::to_string(f.min) + ".." +
                   std::to_string(f.max);
        break;
    }
    case FieldType::Float:
        ok = is_float(v);
        break;
    case FieldType::Bool:
        ok = v.is_boolean();
        break;
    case FieldType::String:
        ok = v.is_string();
        break;
    case FieldType::Vec2:
        ok = is_number_array(v, 2);
        break;
    case FieldType::Vec3:
        ok = is_number_array(v, 3);
        break;
    case FieldType::Vec4:
        ok = is_number_array(v, 4);
        break;
    case FieldType::Quat:
        ok = is_rotation(v);
        break;
    case FieldType::Color: {
        Color c;
        ok = is_number_array(v, 3) || is_number_array(v, 4) ||
             (v.is_string() && parse_hex_color(v.get<std::string>(), c));
        break;
    }
    case FieldType::Enum:
        if (v.is_string()) {
            ok = std::find(f.enum_names.begin(), f.enum_names.end(), v.get<std::string>()) !=
                 f.enum_names.end();
            if (!ok) return "unknown name '" + v.get<std::string>() + "'";
        } else {
            // A number is taken as an index into the names: with three names, 0 to 2 pass. When
            // the field lists no names, any non-negative int does.
            ok = is_integral(v) && int_of(v) >= 0 &&
                 (f.enum_names.empty() || int_of(v) < static_cast<int>(f.enum_names.size()));
        }
        break;
    case FieldType::NodeRef:
    case FieldType::ComponentRef:
    case FieldType::Prefab:
        // Null is allowed and stands for no target. Whether a path leads anywhere cannot be known
        // before the nodes exist, so that is left to resolve_refs.
        ok = v.is_string() || v.is_null();
        break;
    case FieldType::List:
        // check_value takes a list apart before calling this, so a list type arriving here is the
        // element type of another list, which is refused.
        ok = false;
        break;
    }
    if (ok) return {};
    return std::string("expected ") + type_name(t) + ", got " + json_describe(v);
}

// write_scalar reads the values without testing them again, so a value must pass here before it
// may go into a ComponentDesc.
std::string check_value(const FieldInfo& f, const json& v) {
    if (f.type != FieldType::List) return check_scalar(f.type, f, v);
    if (!v.is_array()) return std::string("expected an array, got ") + json_describe(v);
    if (v.size() > f.max_count)
        return std::to_string(v.size()) + " elements, at most " + std::to_string(f.max_count);
    for (size_t i = 0; i < v.size(); ++i) {
        std::string e = check_scalar(f.element, f, v[i]);
        if (!e.empty()) return "element " + std::to_string(i) + ": " + e;
    }
    return {};
}

Vec3 vec3_of(const json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

Quat quat_of(const json& v) {
    if (v.size() == 3) return quat_from_euler(vec3_of(v));
    // The file's order is x, y, z, w, but the constructor takes w first. is_rotation has already
    // refused the near-zero quaternion that has no direction to normalise.
    return glm::normalize(
        Quat(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
}

Color color_of(const json& v) {
    Color c;
    if (v.is_string()) {
        parse_hex_color(v.get<std::string>(), c);
        return c;
    }
    c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
         v.size() > 3 ? v[3].get<float>() : 1.0f};
    return c;
}

// ---------------------------------------------------------------- building

struct PendingRef {
    // A handle rather than a pointer, so resolve_refs can tell that the component is gone and skip
    // the entry.
    Handle<Component> owner;
    const FieldInfo* field;
    long index; // -1: the field itself, else a list element
    int base;
    std::string path;
    std::shared_ptr<const std::string> where;
};

struct BuildCtx {
    Scene& scene;
    // Maps a prefab instance number to the node built for its root, the starting point for paths
    // written inside that prefab.
    std::map<int, Node*> bases;
    std::vector<PendingRef> refs;
};

// Copies one value that check_value has passed into raw memory. The casts depend on the field's
// type naming what really lies at `addr`. `owner`, `index` and `base` serve only references, which
// need them to find the slot and the target later.
void write_scalar(FieldType t, const FieldInfo& f, void* addr, const json& v, Component* owner,
                  long index, int base, const std::shared_ptr<const std::string>& where,
                  BuildCtx& ctx) {
    switch (t) {
    case FieldType::Int:
        *static_cast<int*>(addr) = int_of(v);
        break;
    case FieldType::Float:
        *static_cast<float*>(addr) = v.get<float>();
        break;
    case FieldType::Bool:
        *static_cast<bool*>(addr) = v.get<bool>();
        break;
    case FieldType::String:
        *static_cast<std::string*>(addr) = v.get<std::string>();
        break;
    case FieldType::Vec2:
        *static_cast<Vec2*>(addr) = {v[0].get<float>(), v[1].get<float>()};
        break;
    case FieldType::Vec3:
        *static_cast<Vec3*>(addr) = vec3_of(v);
        break;
    case FieldType::Vec4:
        *static_cast<Vec4*>(addr) = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                     v[3].get<float>()};
        break;
    case FieldType::Quat:
        *static_cast<Quat*>(addr) = quat_of(v);
        break;
    case FieldType::Color:
        *static_cast<Color*>(addr) = color_of(v);
        break;
    case FieldType::Enum:
        if (v.is_string()) {
            // An enum is stored as the position of its name in enum_names, written through an int
            // pointer. check_scalar has made sure that the name is there.
            auto it = std::find(f.enum_names.begin(), f.enum_names.end(), v.get<std::string>());
            *static_cast<int*>(addr) = static_cast<int>(it - f.enum_names.begin());
        } else {
            *static_cast<int*>(addr) = int_of(v);
        }
        break;
    case FieldType::NodeRef:
    case FieldType::ComponentRef:
        // The slot is cleared first, so it holds no target until resolve_refs fills it. Null or an
        // empty path queues nothing and leaves it that way.
        f.set_ref(addr, nullptr);
        if (v.is_string() && !v.get<std::string>().empty())
            ctx.refs.push_back({owner, &f, index, base, v.get<std::string>(), where});
        break;
    case FieldType::Prefab:
        static_cast<PrefabRef*>(addr)->name = v.is_string() ? v.get<std::string>() : "";
        break;
    case FieldType::List:
        break;
    }
}

void write_value(const ValueDesc& vs, Component* c, BuildCtx& ctx) {
    const FieldInfo& f = *vs.field;
    void* addr = f.address(c);
    if (f.type != FieldType::List) {
        write_scalar(f.type, f, addr, *vs.value, c, -1, vs.base, vs.where, ctx);
        return;
    }
    const json& arr = *vs.value;
    // Sized first, so that each element has an address to write to; an empty array empties the
    // list.
    f.list_resize(addr, arr.size());
    for (size_t i = 0; i < arr.size(); ++i)
        write_scalar(f.element, f, f.list_at(addr, i), arr[i], c, static_cast<long>(i), vs.base,
                     vs.where, ctx);
}

// Works top down: a node exists before its components and children are attached to it. Instance
// roots are noted in ctx.bases on the way, so the map is complete only after the whole tree is
// built.
Node* build_node(const NodeDesc& desc, Node* parent, BuildCtx& ctx) {
    Node* n = ctx.scene.create_node(desc.name, parent);
    n->set_tag(desc.tag);
    n->set_layer(desc.layer);
    n->set_local_position(desc.position);
    n->set_local_rotation(desc.rotation);
    n->set_local_scale(desc.scale);
    if (!desc.active) n->set_active(false);
    if (desc.base_id >= 0) ctx.bases[desc.base_id] = n;
    for (const ComponentDesc& cs : desc.comps) {
        Component* c = n->add_component(*cs.type);
        for (const ValueDesc& vs : cs.values)
            write_value(vs, c, ctx);
        if (!cs.enabled) c->set_enabled(false);
    }
    for (const NodeDesc& ch : desc.children)
        build_node(ch, n, ctx);
    return n;
}

// Must run after the last build_node call. It stops at the first failure, when some references may
// already be set, so the callers discard the nodes they have just built.
bool resolve_refs(BuildCtx& ctx, std::string& error) {
    for (PendingRef& r : ctx.refs) {
        Component* owner = r.owner.get();
        if (!owner) continue;
        Node* target = nullptr;
        // With a base, the path is looked up under that instance's node, so two copies of one
        // prefab each find their own children, and "." is the instance itself. Without one, it
        // starts at the scene's roots.
        if (r.base >= 0) {
            Node* base = ctx.bases[r.base];
            target = r.path == "." ? base : base->find_child(r.path);
        } else {
            target = ctx.scene.find_path(r.path);
        }
        const std::string where = *r.where + ": field '" + r.field->name + "'";
        if (!target) {
            error = where + ": no node at path '" + r.path + "'";
            return false;
        }
        Object* o = target;
        // Present when the field wants a component: the path names a node, and this picks the
        // component on it. Without it the node itself is stored.
        if (r.field->find_component) {
            o = r.field->find_component(target);
            if (!o) {
                error = where + ": node '" + r.path + "' has no " + r.field->ref_type;
                return false;
            }
        }
        // The address is worked out again from the owner, because a list may have been resized
        // since the reference was queued.
        void* addr = r.field->address(owner);
        if (r.index >= 0) addr = r.field->list_at(addr, static_cast<size_t>(r.index));
        r.field->set_ref(addr, o);
    }
    return true;
}

bool read_file(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool valid_name_segment(std::string_view n) {
    // Refusing a leading '.' rules out ".." and hidden files, and since '/' is not among the
    // allowed characters a single segment cannot change folder.
    if (n.empty() || n.front() == '.') return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
}

bool valid_asset_name(std::string_view n) {
    // Names become file names: no parent steps, nothing hidden, no absolute paths.
    return valid_name_segment(n);
}

// Prefabs may sit in sub-folders ("menu/LevelButton"): '/'-separated segments, each a valid
// name, so a name can never climb out of the prefab folder.
bool valid_prefab_name(std::string_view n) {
    while (true) {
        const size_t slash = n.find('/');
        // Empty segments fail too, so "/a", "a//b" and "a/" are all refused; the last one leaves
        // an empty name after its slash.
        if (!valid_name_segment(n.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        n.remove_prefix(slash + 1);
    }
}

} // namespace

// ---------------------------------------------------------------- prefabs and parsing

struct ContentLibrary::Prefab {
    std::string name;
    std::string file;
    // Shared and const, so several prepared scenes can point into one parsed document.
    std::shared_ptr<const json> doc;
};

namespace {

struct ParseCtx {
    const TypeRegistry& types;
    // Returns the prefab's document and sets `file` to its path. On failure it returns null, and
    // `file` holds the error text instead.
    std::function<std::shared_ptr<const json>(const std::string& name, std::string& file)>
        load_prefab;
    std::vector<std::shared_ptr<const json>>& docs;
    // The prefabs being expanded at this moment, outermost first; used to spot a cycle and to
    // limit nesting.
    std::vector<std::string> prefab_stack;
    // The next instance number to hand out. It only goes up during a parse, so each copy of a
    // prefab gets a number of its own.
    int next_base = 0;
    // The path of the node being read: one buffer that grows by a name going down and shrinks
    // coming back, so deep content costs no copy of the path per level.
    std::string path;
    int depth = 0; // levels of children above the node being read
};

// Reads the node `j` whose path is `ctx.path`.
void parse_node(const json& j, const std::string& file, int base, ParseCtx& ctx, NodeDesc& out);

// Silently ignores a key it does not know, so callers ask is_transform_key first, and the names in
// the two functions must match. A single number as scale applies to all three axes.
void parse_transform_key(const std::string& key, const json& v, const std::string& where,
                         NodeDesc& out) {
    if (key == "name") {
        if (!v.is_string()) fail(where, "'name' must be a string");
        out.name = v.get<std::string>();
    } else if (key == "tag") {
        if (!v.is_string()) fail(where, "'tag' must be a string");
        out.tag = v.get<std::string>();
    } else if (key == "layer") {
        if (!is_integral(v) || int_of(v) < 0 || int_of(v) > 31)
            fail(where, "'layer' must be 0..31");
        out.layer = int_of(v);
    } else if (key == "active") {
        if (!v.is_boolean()) fail(where, "'active' must be true or false");
        out.active = v.get<bool>();
    } else if (key == "position") {
        if (!is_number_array(v, 3)) fail(where, "'position' must be an array of 3 numbers");
        out.position = vec3_of(v);
    } else if (key == "rotation") {
        if (!is_rotation(v))
            fail(where, "'rotation' must be Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        out.rotation = quat_of(v);
    } else if (key == "scale") {
        if (is_float(v))
            out.scale = Vec3(v.get<float>());
        else if (is_number_array(v, 3))
            out.scale = vec3_of(v);
        else
            fail(where, "'scale' must be a number or an array of 3 numbers");
    }
}

bool is_transform_key(const std::string& k) {
    return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" ||
           k == "rotation" || k == "scale";
}

// `allow_meta` is set for entries of a components array, where "type" names the component. In an
// override the component is the key itself, so "type" would be looked up as a field. "enabled" is
// handled apart from the fields in both cases.
void add_values(const TypeInfo& type, const json& fields,
                const std::shared_ptr<const std::string>& where_ptr, int base, ComponentDesc& cs,
                bool allow_meta) {
    const std::string& where = *where_ptr;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& key = it.key();
        if (allow_meta && key == "type") continue;
        if (key == "enabled") {
            if (!it->is_boolean())
                fail(where + ": component " + type.name, "'enabled' must be true or false");
            cs.enabled = it->get<bool>();
            continue;
        }
        const FieldInfo* f = type.field(key);
        if (!f) fail(where + ": field '" + key + "'", "unknown field of " + type.name);
        const std::string err = check_value(*f, *it);
        if (!err.empty()) fail(where + ": field '" + key + "'", err);
        // Keeps a pointer into the document instead of a copy, so the document must not be changed
        // or freed while the description is in use.
        cs.values.push_back({f, &*it, base, where_ptr});
    }
}

// Follows '/'-separated names down from `root`. An empty path is `root` itself, a missing step
// gives null, and of several children with the same name the first is taken.
NodeDesc* find_desc(NodeDesc& root, std::string_view path) {
    NodeDesc* at = &root;
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        NodeDesc* next = nullptr;
        for (NodeDesc& c : at->children)
            if (c.name == part) {
                next = &c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

// Each key is a path under the instance, with "" for its root. `base` belongs to the document the
// override is written in, so node paths given as values resolve from there. The JSON library
// iterates objects in sorted key order, so "" is applied first wherever it stands in the file.
void apply_overrides(const json& overrides, const std::string& file, const std::string& path,
                     int base, ParseCtx& ctx, NodeDesc& inst) {
    if (!overrides.is_object()) fail(node_where(file, path), "'overrides' must be an object");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string target_path = path + (it.key().empty() ? "" : "/" + it.key());
        const auto where = std::make_shared<const std::string>(node_where(file, target_path));
        NodeDesc* target = it.key().empty() ? &inst : find_desc(inst, it.key());
        if (!target) fail(*where, "override for a node the prefab does not have");
        if (!it->is_object()) fail(*where, "an override must be an object");
        for (auto kv = it->begin(); kv != it->end(); ++kv) {
            if (is_transform_key(kv.key())) {
                parse_transform_key(kv.key(), *kv, *where, *target);
                continue;
            }
            const TypeInfo* type = ctx.types.find(kv.key());
            if (!type) fail(*where, "unknown component '" + kv.key() + "'");
            if (!kv->is_object())
                fail(*where + ": component " + kv.key(), "must be an object of fields");
            // A component the node lacks is added rather than refused. When a node has several of
            // one type, the first takes the values.
            ComponentDesc* cs = nullptr;
            for (ComponentDesc& c : target->comps)
                if (c.type == type) {
                    cs = &c;
                    break;
                }
            if (!cs) {
                target->comps.push_back({type, true, {}});
                cs = &target->comps.back();
            }
            add_values(*type, *kv, where, base, *cs, false);
        }
    }
}

// The name a node entry gives itself (or its prefab's), for paths in messages.
std::string entry_name(const json& c) {
    if (!c.is_object()) return "?";
    if (auto n = c.find("name"); n != c.end() && n->is_string()) return n->get<std::string>();
    if (auto p = c.find("prefab"); p != c.end() && p->is_string()) return p->get<std::string>();
    return "?";
}

// Fills `out` in layers: the prefab's content first, then this entry's own keys, components and
// children, and overrides last. Later layers replace or add to earlier ones, so this order decides
// which value wins.
void parse_node(const json& j, const std::string& file, int base, ParseCtx& ctx, NodeDesc& out) {
    if (!j.is_object()) fail(node_where(file, ctx.path), "a node must be an object");
    std::string name =
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";

    if (j.contains("prefab")) {
        const json& pv = j["prefab"];
        if (!pv.is_string()) fail(node_where(file, ctx.path), "'prefab' must be a name");
        const std::string prefab = pv.get<std::string>();
        // The stack holds only prefabs still open, so using one twice side by side is fine, while
        // A containing B containing A fails with "A -> B -> A".
        if (std::find(ctx.prefab_stack.begin(), ctx.prefab_stack.end(), prefab) !=
            ctx.prefab_stack.end()) {
            std::string chain;
            for (const auto& p : ctx.prefab_stack)
                chain += p + " -> ";
            fail(node_where(file, ctx.path), "cyclic prefab: " + chain + prefab);
        }
        // A chain of prefabs whose roots are instances of the next adds no level of children
        // but would still recurse once per prefab.
        if (ctx.prefab_stack.size() >= static_cast<size_t>(kMaxNodeDepth))
            fail(node_where(file, ctx.path),
                 "prefabs nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        std::string prefab_file;
        std::shared_ptr<const json> doc = ctx.load_prefab(prefab, prefab_file);
        if (!doc) fail(node_where(file, ctx.path), "prefab '" + prefab + "': " + prefab_file);
        ctx.prefab_stack.push_back(prefab);
        const int inst_base = ctx.next_base++;
        // Inside the prefab, paths start at its own root (messages name the prefab's file).
        std::string outer_path = std::move(ctx.path);
        ctx.path = doc->is_object() && doc->contains("name") && (*doc)["name"].is_string()
                       ? (*doc)["name"].get<std::string>()
                       : prefab;
        // Reads the prefab's root into the same `out`, so the steps below edit that root in place
        // and an instance adds no level of its own.
        parse_node(*doc, prefab_file, inst_base, ctx, out);
        ctx.path = std::move(outer_path);
        ctx.prefab_stack.pop_back();
        out.base_id = inst_base;
        // A name on the instance wins; otherwise the one read from the prefab is kept.
        if (name.empty()) name = out.name;
        out.name = name;
    } else {
        out.name = name;
        if (out.name.empty())
            fail(node_where(file, ctx.path.empty() ? "?" : ctx.path), "a node needs a name");
    }
    // A scene root that takes its name from its prefab gets here with an empty path. Messages and
    // children's paths need the final name, which is known only now.
    if (ctx.path.empty()) ctx.path = out.name;
    const auto where = std::make_shared<const std::string>(node_where(file, ctx.path));

    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (is_transform_key(key)) {
            // The name was settled above; the other keys replace what the prefab set.
            if (key != "name") parse_transform_key(key, *it, *where, out);
        } else if (key == "prefab" || key == "overrides" || key == "children" ||
                   key == "components" || key == "comment") {
        } else {
            fail(*where, "unknown key '" + key + "'");
        }
    }
    if (j.contains("components")) {
        const json& comps = j["components"];
        if (!comps.is_array()) fail(*where, "'components' must be an array");
        for (const json& c : comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                fail(*where, "a component needs a \"type\"");
            const std::string tname = c["type"].get<std::string>();
            const TypeInfo* type = ctx.types.find(tname);
            if (!type) fail(*where, "unknown component '" + tname + "'");
            ComponentDesc cs;
            cs.type = type;
            add_values(*type, c, where, base, cs, true);
            // Appended, so listing a type the prefab already has gives the node a second
            // component. Changing the prefab's own one takes an override.
            out.comps.push_back(std::move(cs));
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) fail(*where, "'children' must be an array");
        // The depth carries on through prefabs, as they share ctx, so the limit covers the
        // expanded tree and bounds the recursion both here and in build_node. An empty array adds
        // no level and passes.
        if (!ch.empty() && ctx.depth >= kMaxNodeDepth)
            fail(*where,
                 "children nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        const size_t own = ctx.path.size();
        ++ctx.depth;
        for (const json& c : ch) {
            NodeDesc child;
            ctx.path += '/';
            ctx.path += entry_name(c);
            parse_node(c, file, base, ctx, child);
            // Cuts the child's part off again, so "Gun/Barrel" goes back to "Gun" before the next
            // child.
            ctx.path.resize(own);
            out.children.push_back(std::move(child));
        }
        --ctx.depth;
    }
    if (j.contains("overrides")) {
        // Overrides written here are relative to the instance and resolve paths from it.
        apply_overrides(j["overrides"], file, ctx.path, base, ctx, out);
    }
}

} // namespace

// Problems are left in error_, and reading stops at the first one, so scenes_ may hold only the
// entries before it. A settings file without "scenes" is accepted and gives no scenes.
ContentLibrary::ContentLibrary(fs::path root, const TypeRegistry& types)
    : root_(std::move(root)), types_(types), settings_(std::make_unique<json>(json::object())) {
    const fs::path file = root_ / "settings.json";
    std::string text;
    if (!read_file(file, text)) {
        error_ = file.string() + ": cannot be read";
        return;
    }
    if (!json_parse(text, file.string(), *settings_, error_)) return;
    if (!settings_->is_object()) {
        error_ = file.string() + ": must be an object";
        return;
    }
    static const json no_scenes = json::array();
    const json& scenes = settings_->contains("scenes") ? (*settings_)["scenes"] : no_scenes;
    if (!scenes.is_array()) {
        error_ = file.string() + ": scenes must be an array";
        return;
    }
    std::set<int> seen;
    for (const json& s : scenes) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            !s.contains("index") || !is_integral(s["index"])) {
            error_ =
                file.string() + ": scenes: each entry needs a \"name\" and an integer \"index\"";
            return;
        }
        const int idx = int_of(s["index"]);
        const std::string name = s["name"].get<std::string>();
        if (!valid_asset_name(name)) {
            error_ = file.string() + ": scenes: '" + name + "' is not a valid scene name";
            return;
        }
        // insert reports false for an index already taken; scene_name can return only one scene
        // per index.
        if (!seen.insert(idx).second) {
            error_ = file.string() + ": scenes: duplicate build index " + std::to_string(idx) +
                     " ('" + name + "')";
            return;
        }
        scenes_.push_back({name, idx});
    }
}

ContentLibrary::~ContentLibrary() = default;

const json& ContentLibrary::settings() const {
    return *settings_;
}

std::string ContentLibrary::scene_name(int build_index) const {
    for (const SceneEntry& s : scenes_)
        if (s.build_index == build_index) return s.name;
    return {};
}

int ContentLibrary::scene_index(std::string_view name) const {
    for (const SceneEntry& s : scenes_)
        if (s.name == name) return s.build_index;
    return -1;
}

// A prefab that has loaded once is served from the cache. The lock is held through reading and
// parsing, so two threads asking for the same name cannot load it twice, though others wait
// meanwhile. Failures are not cached, so a missing file is tried again on the next call.
std::shared_ptr<const ContentLibrary::Prefab> ContentLibrary::prefab(const std::string& name,
                                                                     std::string& error) {
    std::lock_guard lock(prefab_mutex_);
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    if (!valid_prefab_name(name)) {
        error = "'" + name + "' is not a valid prefab name";
        return nullptr;
    }
    const fs::path file = root_ / "prefabs" / (name + ".json");
    std::string text;
    if (!read_file(file, text)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    auto p = std::make_shared<Prefab>();
    p->name = name;
    p->file = file.string();
    auto doc = std::make_shared<json>();
    if (!json_parse(text, file.string(), *doc, error)) return nullptr;
    p->doc = std::move(doc);
    prefabs_[name] = p;
    return p;
}

// Checks everything without touching a Scene, so bad content is found before a node is created.
// The result is handed out as const void to hide Prepared; the shared_ptr still destroys it as the
// right type.
std::shared_ptr<const void>
ContentLibrary::prepare_text(const std::string& text, const std::string& file, std::string& error) {
    auto prepared = std::make_shared<Prepared>();
    prepared->file = file;
    auto parsed = std::make_shared<json>();
    if (!json_parse(text, file, *parsed, error)) return nullptr;
    std::shared_ptr<const json> doc = std::move(parsed);
    prepared->docs.push_back(doc);
    // The loader adds each prefab's document to prepared->docs, so pointers taken while parsing do
    // not depend on the library's cache staying alive.
    ParseCtx ctx{types_,
                 [this, &prepared](const std::string& name,
                                   std::string& out_file) -> std::shared_ptr<const json> {
                     std::string err;
                     auto p = prefab(name, err);
                     if (!p) {
                         out_file = err;
                         return nullptr;
                     }
                     out_file = p->file;
                     prepared->docs.push_back(p->doc);
                     return p->doc;
                 },
                 prepared->docs,
                 {},
                 0,
                 {},
                 0};
    try {
        if (!doc->is_object() || !doc->contains("nodes") || !(*doc)["nodes"].is_array())
            fail(file, "a scene needs a \"nodes\" array");
        for (const json& n : (*doc)["nodes"]) {
            NodeDesc desc;
            ctx.path = n.is_object() && n.contains("name") && n["name"].is_string()
                           ? n["name"].get<std::string>()
                           : "";
            parse_node(n, file, -1, ctx, desc);
            prepared->roots.push_back(std::move(desc));
        }
    } catch (const LoadError& e) {
        error = e.text;
        return nullptr;
    } catch (const json::exception& e) {
        error = file + ": " + e.what();
        return nullptr;
    }
    return prepared;
}

std::shared_ptr<const void> ContentLibrary::prepare_scene(std::string_view name,
                                                          std::string& error) {
    // Only scenes listed in the settings can be opened, whatever files lie in the folder. The name
    // is checked before it becomes part of a path.
    if (scene_index(name) < 0 || !valid_asset_name(name)) {
        error = "unknown scene '" + std::string(name) + "'";
        return nullptr;
    }
    const fs::path file = root_ / "scenes" / (std::string(name) + ".json");
    std::string text;
    if (!read_file(file, text)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    return prepare_text(text, file.string(), error);
}

// `prepared_any` must be a non-null result of prepare_scene or prepare_text, since the cast cannot
// check it. It is only read, so one result can be built several times. The scene should start
// empty: on failure all its roots are dropped, even those that were there before.
bool ContentLibrary::build_scene(const std::shared_ptr<const void>& prepared_any, Scene& scene,
                                 std::string& error) {
    const auto* prepared = static_cast<const Prepared*>(prepared_any.get());
    BuildCtx ctx{scene, {}, {}};
    for (const NodeDesc& r : prepared->roots)
        build_node(r, nullptr, ctx);
    if (!resolve_refs(ctx, error)) {
        // The scene is not live: dropping its nodes runs no game code.
        while (!scene.roots().empty()) {
            scene.discard(scene.roots().back().get());
        }
        return false;
    }
    return true;
}

// Parses and builds in one call. Errors while reading leave the scene as it was; a reference that
// fails to resolve discards the new root and leaves the scene's other nodes in place.
Node* ContentLibrary::build_prefab(std::string_view name, Scene& scene, Node* parent,
                                   std::string& error) {
    std::string err;
    auto p = prefab(std::string(name), err);
    if (!p) {
        error = err;
        return nullptr;
    }
    // A local is enough here, because build_node copies the values into the components before it
    // goes away.
    Prepared prepared;
    // Starts with this prefab already on the stack, so it cannot contain itself, and with
    // next_base at 1, because number 0 is kept for this prefab's own root.
    ParseCtx ctx{types_,
                 [this, &prepared](const std::string& n,
                                   std::string& out_file) -> std::shared_ptr<const json> {
                     std::string e;
                     auto q = prefab(n, e);
                     if (!q) {
                         out_file = e;
                         return nullptr;
                     }
                     out_file = q->file;
                     prepared.docs.push_back(q->doc);
                     return q->doc;
                 },
                 prepared.docs,
                 {std::string(name)},
                 1,
                 {},
                 0};
    NodeDesc desc;
    try {
        ctx.path = p->doc->is_object() && p->doc->contains("name") && (*p->doc)["name"].is_string()
                       ? (*p->doc)["name"].get<std::string>()
                       : std::string(name);
        parse_node(*p->doc, p->file, 0, ctx, desc);
    } catch (const LoadError& e) {
        error = e.text;
        return nullptr;
    } catch (const json::exception& e) {
        error = p->file + ": " + e.what();
        return nullptr;
    }
    // parse_node numbers only the instances it meets through a "prefab" key, so the outermost one
    // is set by hand to match the base passed above.
    desc.base_id = 0;
    BuildCtx bctx{scene, {}, {}};
    Node* root = build_node(desc, parent, bctx);
    if (!resolve_refs(bctx, error)) {
        scene.discard(root);
        return nullptr;
    }
    return root;
}

// Checks only the text of the path; whether the file exists is not tested. Each segment must be
// non-empty and must not start with '.', so "a/../b" and "/a" are refused, while "maps/a.b.json"
// passes. `out` is set only on success.
bool ContentLibrary::content_file(std::string_view relative, fs::path& out,
                                  std::string& error) const {
    std::string_view rest = relative;
    bool ok = !rest.empty() && rest.front() != '/';
    while (ok) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Plain names with an extension: letters, digits, '_', '-', ' ', '.', never leading '.'.
        ok = !part.empty() && part.front() != '.' &&
             std::all_of(part.begin(), part.end(), [](char c) {
                 return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
                        c == ' ' || c == '.';
             });
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (!ok) {
        error.assign(1, '\'').append(relative).append("' is not a file inside the content folder");
        return false;
    }
    out = root_ / fs::path(std::string(relative));
    return true;
}

// The environment variable comes first and is taken as it is. Two places relative to the running
// program follow, accepted only if they hold settings.json. The last resort is a folder fixed at
// build time or, without one, "content" under the working directory.
fs::path ContentLibrary::default_root() {
    if (const char* env = std::getenv("SNIPER_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    // On Linux this link leads to the running program. Where it cannot be read, ec is set and both
    // places are skipped.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& cand : {exe.parent_path() / "../../../content",
                                     exe.parent_path() / "../share/sniper/content"})
            if (fs::exists(cand / "settings.json", ec)) return fs::weakly_canonical(cand, ec);
    }
#ifdef SNIPER_SOURCE_CONTENT_DIR
    return SNIPER_SOURCE_CONTENT_DIR;
#else
    return "content";
#endif
}

} // namespace eng
