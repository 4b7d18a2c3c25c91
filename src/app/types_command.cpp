/*
 * Prints what the reflection records know of component types, either all of them or those named.
 * ListTypes registers the types, looks them up and leaves the layout to Print.
 */
#include "app/types_command.h"

#include <ostream>

#include "app/host.h"
#include "platform/core/reflect.h"

namespace app {
namespace {

void Print(const eng::TypeInfo& t, std::ostream& out) {
    out << t.name;
    if (t.base) out << " : " << t.base->name;
    if (!t.create) out << " (abstract)";
    out << "\n";
    std::vector<const eng::FieldInfo*> fields;
    t.AllFields(fields);
    for (const eng::FieldInfo* f : fields)
        out << "  " << (f->property ? (f->readOnly ? "property (read-only) " : "property ") : "field ")
            << f->name << ": " << f->typeName << "\n";
    // Methods are gathered by walking from the type up its bases, so its own come before inherited
    // ones.
    for (const eng::TypeInfo* x = &t; x; x = x->base)
        for (const eng::MethodInfo& m : x->methods)
            out << "  operation " << m.name << " (" << m.arity << " argument" << (m.arity == 1 ? "" : "s")
                << ")\n";
}

}  // namespace

int ListTypes(const std::vector<std::string>& names, std::ostream& out, std::ostream& err) {
    RegisterAllTypes();
    if (names.empty()) {
        for (const eng::TypeInfo* t : eng::Types().All()) Print(*t, out);
        return 0;
    }
    // Stops at the first unknown name with status 2; types named before it have already been
    // printed.
    for (const std::string& n : names) {
        const eng::TypeInfo* t = eng::Types().Find(n);
        if (!t) {
            err << "error: unknown component type '" << n << "'\n";
            return 2;
        }
        Print(*t, out);
    }
    return 0;
}

}  // namespace app
