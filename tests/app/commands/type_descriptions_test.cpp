// Every scene-set value and callable operation of every registered component says what it means,
// so `squadrun types` and the editors' schema never show a bare name: a new field without a
// description fails here.
#include <gtest/gtest.h>

#include "app/host/host.h"
#include "platform/core/reflect.h"

namespace app {
namespace {

TEST(TypeDescriptions, EveryFieldAndOperationOfEveryComponentIsDescribed) {
    RegisterAllTypes();
    std::vector<std::string> missing;
    for (const eng::TypeInfo* t : eng::Types().All()) {
        if (!t->create) continue;  // abstract bases are checked through the types built on them
        std::vector<const eng::FieldInfo*> fields;
        t->AllFields(fields);
        for (const eng::FieldInfo* f : fields)
            if (f->description.empty()) missing.push_back(t->name + "." + f->name);
        for (const eng::TypeInfo* x = t; x; x = x->base)
            for (const eng::MethodInfo& m : x->methods)
                if (m.description.empty()) missing.push_back(t->name + "." + m.name + "()");
    }
    std::string list;
    for (const std::string& name : missing) list += "  " + name + "\n";
    EXPECT_TRUE(missing.empty()) << "without a description:\n" << list;
}

}  // namespace
}  // namespace app
