/*
 * Stores component type descriptions and looks them up by name or by C++ type, returning null when
 * nothing matches.
 */
#include "engine/core/registry.h"

#include "engine/core/log.h"

namespace eng {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const OpInfo& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// types_ owns the descriptions while both maps hold plain pointers into them. A replaced entry
// stays in types_, so pointers handed out earlier remain valid and all() still lists it.
void TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    if (by_name_.count(info->name)) {
        log_error("type registry: '", info->name, "' registered twice; the later one wins");
    }
    // The maps are filled before the move below, which empties info.
    by_name_[info->name] = info.get();
    by_type_[info->cpp_type] = info.get();
    types_.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_)
        out.push_back(t.get());
    return out;
}

} // namespace eng
