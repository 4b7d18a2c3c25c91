/*
 * Writes a JSON value on one line with a space after each comma and colon, a spacing that the
 * library's own compact dump does not give. Append walks objects and arrays recursively and leaves
 * the quoting, escaping and number format of the leaves to dump.
 */
#include "app/output/json_line.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {

void Append(std::string& out, const OrderedJson& v) {
    switch (v.type()) {
        case OrderedJson::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                // Wrapping the key in a JSON value makes dump add the quotes and escapes.
                out += OrderedJson(it.key()).dump();
                out += ": ";
                Append(out, it.value());
            }
            out += '}';
            break;
        }
        case OrderedJson::value_t::array: {
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                // The separator goes before each element but the first, so an empty array stays
                // "[]" and two numbers give "[1, 2]".
                if (i) out += ", ";
                Append(out, v[i]);
            }
            out += ']';
            break;
        }
        default:
            // Invalid UTF-8 in a name or text must not abort the run: replace it.
            out += v.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
}

}  // namespace

std::string JsonLine(const OrderedJson& value) {
    std::string out;
    Append(out, value);
    return out;
}

}  // namespace app
