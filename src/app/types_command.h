#pragma once
// `squadrun types [NAME...]`: the component types scene files may name, with their fields,
// properties and callable operations, read from the reflection records.
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

int ListTypes(const std::vector<std::string>& names, std::ostream& out, std::ostream& err);

}  // namespace app
