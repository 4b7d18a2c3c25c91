#pragma once
// One JSON object per line in the harness's own spacing: {"frame": 3, "t": 0.05}.
// Keys keep their insertion order.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace app {

using OrderedJson = nlohmann::ordered_json;

std::string JsonLine(const OrderedJson& value);

}  // namespace app
