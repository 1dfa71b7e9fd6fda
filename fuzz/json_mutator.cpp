// A JSON-aware mutator for the libFuzzer build of the JSON targets (byte mutation alone never
// reached the faults we had mended: a flipped byte almost always makes text that is not JSON).
// An input that parses is changed as a document: a value swapped for one at a limit or of
// another kind, a key renamed or dropped, a subtree copied elsewhere, a value nested deep, an
// array made long. Anything else, and one mutation in four, goes to libFuzzer's byte mutator.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using nlohmann::json;

// JSON text; strings mutated into bytes that are not UTF-8 get U+FFFD in their place (a plain
// dump() throws on them).
std::string text_of(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Every value of the document, parents before children.
void collect(json& j, std::vector<json*>& out) {
    out.push_back(&j);
    if (j.is_structured())
        for (auto& c : j)
            collect(c, out);
}

json limit_value(std::mt19937& rng) {
    static const json values[] = {0,
                                  -1,
                                  1,
                                  2147483647,
                                  2147483648ll,
                                  -2147483648ll,
                                  -2147483649ll,
                                  4294967295ll,
                                  4294967296ll,
                                  9223372036854775807ll,
                                  std::numeric_limits<std::uint64_t>::max(),
                                  -9223372036854775807ll - 1,
                                  1e308,
                                  -1e308,
                                  1e-320,
                                  -0.0,
                                  0.5,
                                  1e9,
                                  3.4e38,
                                  1e39,
                                  "",
                                  "x",
                                  std::string(1000, 'a'),
                                  "../../etc/passwd",
                                  "/abs",
                                  ".",
                                  "#ffffffff",
                                  "mouse 9",
                                  "C-1",
                                  true,
                                  false,
                                  nullptr,
                                  json::array(),
                                  json::object(),
                                  json::array({0, 0, 0}),
                                  json::array({0, 0, 0, 0})};
    return values[rng() % std::size(values)];
}

// The value with its text bytes mutated by libFuzzer (a string's or a number's text).
json mutate_scalar(const json& v, std::mt19937& rng) {
    std::string s = v.is_string() ? v.get<std::string>() : text_of(v);
    s.resize(s.size() + 16);
    s.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(s.data()), s.size() - 16, s.size()));
    if (v.is_string()) return s;
    json n = json::parse(s, nullptr, false);
    return n.is_discarded() ? limit_value(rng) : n;
}

void mutate(json& doc, std::mt19937& rng, size_t max_size) {
    std::vector<json*> nodes;
    collect(doc, nodes);
    json& target = *nodes[rng() % nodes.size()];
    const json other = *nodes[rng() % nodes.size()]; // a copy: `target` may hold it
    switch (rng() % 8) {
    case 0:
        target = limit_value(rng);
        break;
    case 1:
        target = mutate_scalar(target, rng);
        break;
    case 2:
        target = other;
        break; // copies a subtree (when it is a parent: a repeat)
    case 3: {  // nested deep
        const int depth = 1 + static_cast<int>(rng() % (rng() % 2 ? 8 : 300));
        json v = target;
        for (int i = 0; i < depth; ++i)
            v = rng() % 2 ? json::array({std::move(v)}) : json{{"a", std::move(v)}};
        target = std::move(v);
        break;
    }
    case 4: // an array made long (up to tens of thousands of copies of one element)
        if (target.is_array() && !target.empty()) {
            const json e = target[rng() % target.size()];
            size_t n = rng() % 3 ? 1 + rng() % 16 : 1 + rng() % 40000;
            n = std::min(n, max_size / (text_of(e).size() + 1)); // no longer than the output may be
            for (size_t i = 0; i < n; ++i)
                target.push_back(e);
        } else {
            target = json::array({target, target});
        }
        break;
    case 5: // a key renamed to another key of the document, or dropped
        if (target.is_object() && !target.empty()) {
            auto it = std::next(target.begin(), static_cast<long>(rng() % target.size()));
            const std::string key = it.key();
            json v = *it;
            target.erase(key);
            if (rng() % 2) {
                std::string name = key;
                if (other.is_object() && !other.empty())
                    name = std::next(other.begin(), static_cast<long>(rng() % other.size())).key();
                else
                    name = mutate_scalar(json(key), rng).get<std::string>();
                target[name] = std::move(v);
            }
        }
        break;
    case 6: // an element dropped or a key copied in
        if (target.is_array() && !target.empty())
            target.erase(rng() % target.size());
        else if (target.is_object() && other.is_object() && !other.empty()) {
            auto it = std::next(other.begin(), static_cast<long>(rng() % other.size()));
            target[it.key()] = *it;
        }
        break;
    default: // another kind in its place
        if (target.is_array())
            target = json::object();
        else if (target.is_object())
            target = json::array({target});
        else if (target.is_string())
            target = 1;
        else
            target = "x";
        break;
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
    std::mt19937 rng(seed);
    if (rng() % 4 == 0) return LLVMFuzzerMutate(data, size, max_size);
    json doc = json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return LLVMFuzzerMutate(data, size, max_size);
    const int rounds = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < rounds; ++i)
        mutate(doc, rng, max_size);
    const std::string out = text_of(doc);
    if (out.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
