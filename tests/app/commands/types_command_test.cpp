// `squadrun types`: defaults, descriptions, list element shapes and argument types, every unknown
// name reported; and the editors' schema, which must accept every shipped scene's keys.
#include "app/commands/types_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/host/host.h"
#include "platform/scene/project_settings.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

TEST(TypesCommand, ShowsDefaultsDescriptionsShapesAndArgumentTypes) {
    std::ostringstream out, err;
    ASSERT_EQ(ListTypes({"EndPoint", "Formation", "ObjectPooler", "Slide"}, out, err), 0) << err.str();
    const std::string text = out.str();
    // A string that ends in "\n" pins the description to its last word. One that ends in "-- "
    // only asks that the separator is there and leaves the wording of the description free.
    const char* lines[] = {
        "  field Seconds: a number = 1  -- seconds from the leader's arrival to the squad taking cover\n",
        "  field firstLevelCircleMaxCount: an integer = 8  -- points on the innermost ring",
        "  field squareTarget: an object reference {\"ref\": id} = null  -- where the rows stand",
        "  field pools: a list of objects {tag: a string, prefab: an object reference {\"ref\": id}, size: "
        "an "
        "integer} = []  -- ",
        "  field moveDirection: one of Forward, Backward = \"Forward\"  -- ",
        "  field AxisLimit: a 2-vector [x, y] = [0, 0]  -- ",
        "  operation UnspawnFollower(an integer)  -- ",
        "  operation SpawnFollower(a vector [x, y, z], a vector [x, y, z])  -- ",
        "  operation RegroupPlayers()  -- gives every member the point with its own index\n",
        "  property (read-only) pointCount: an integer  -- ",
    };
    for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

TEST(TypesCommand, ShowsTheRangesOfFieldsPropertiesAndArguments) {
    std::ostringstream out, err;
    ASSERT_EQ(
        ListTypes({"Rigidbody", "CapsuleCollider", "CanvasGroup", "GameManager", "Formation"}, out, err), 0)
        << err.str();
    // The range stands in brackets after the kind: "above 0" excludes the bound itself, "at least
    // 0" includes it, and "0 to 2" gives both ends. Operations carry a range for each argument, as
    // AddMin shows with two different ones.
    const char* lines[] = {
        "  field mass: a number (above 0) = 1",
        "  field direction: an integer (0 to 2) = ",
        "  field alpha: a number (0 to 1) = 1",
        "  property CurrentCount: an integer (0 to 1000)",
        "  operation SetFireRate(a number (above 0))",
        "  operation AddMin(an integer (at least 0), an integer (0 to 1000000))",
    };
    for (const char* line : lines)
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\nin:\n" << out.str();
}

TEST(TypesCommand, EveryUnknownNameIsReported) {
    std::ostringstream out, err;
    // An unknown name does not stop the listing. Each one gets its own error line, in the order
    // asked for, the known types still go to out, and the exit code is 2.
    EXPECT_EQ(ListTypes({"Nope", "EndPoint", "Bogus", "Slide"}, out, err), 2);
    EXPECT_EQ(err.str(), "error: unknown component type 'Nope'\nerror: unknown component type 'Bogus'\n");
    EXPECT_NE(out.str().find("EndPoint\n"), std::string::npos);
    EXPECT_NE(out.str().find("Slide\n"), std::string::npos) << "names after an unknown one still listed";
}

// The keys a scene object may have and those of each component, by the schema.
struct SchemaKeys {
    // Each entry of the component definition's "allOf" describes one type in its "then" branch,
    // and the "const" of the "type" property there is the type's name. The map holds pointers into
    // the schema and defs is a reference to it, so the schema must outlive this object and stay
    // unchanged; a temporary must not be passed in.
    explicit SchemaKeys(const ordered_json& schema) : defs(schema.at("$defs")) {
        for (const auto& c : defs.at("component").at("allOf"))
            components[c.at("then").at("properties").at("type").at("const").get<std::string>()] =
                &c.at("then");
    }
    // Follows the scene tree down through "children" and hands each component to CheckComponent.
    // The location grows by one name for each level, with "?" for a child without a name, so a
    // failure in a deep object can be traced to its place in the file.
    void CheckObject(const json& o, const std::string& where) {
        const ordered_json& props = defs.at("object").at("properties");
        for (const auto& [key, value] : o.items()) {
            // An expectation rather than an assertion, so one unknown key does not hide the others
            // in the same object.
            EXPECT_TRUE(props.contains(key)) << where << ": object key " << key;
            if (key == "components")
                for (const json& c : value) CheckComponent(c, where);
            if (key == "children")
                for (const json& child : value) CheckObject(child, where + "/" + child.value("name", "?"));
        }
    }
    void CheckComponent(const json& c, const std::string& where) {
        const std::string type = c.at("type");
        auto it = components.find(type);
        // The assertion leaves only this function: without a schema entry there is nothing to look
        // the keys up in, but the caller goes on with the next component.
        ASSERT_NE(it, components.end()) << where << ": type " << type;
        for (const auto& [key, value] : c.items())
            EXPECT_TRUE(it->second->at("properties").contains(key)) << where << ": " << type << "." << key;
        // Counts only components whose type was found, which lets the test prove at its end that
        // the walk met real content.
        ++checked;
    }
    const ordered_json& defs;
    std::map<std::string, const ordered_json*> components;
    size_t checked = 0;
};

TEST(TypesCommand, TheSchemaDescribesFieldsAndAcceptsTheShippedScenes) {
    eng::ProjectSettings settings;
    std::string error;
    ASSERT_TRUE(eng::LoadProjectSettings(DefaultContentDir(), settings, error)) << error;
    std::ostringstream out, err;
    // The false asks for the schema of scenes and templates; true gives the one for the project
    // settings.
    ASSERT_EQ(WriteSceneSchema(DefaultContentDir(), false, out, err), 0) << err.str();
    const ordered_json schema = ordered_json::parse(out.str());
    // The parsed schema is kept in a named variable because keys points into it until the end of
    // the test.
    SchemaKeys keys(schema);
    ASSERT_TRUE(keys.components.count("EndPoint"));
    const ordered_json& seconds = keys.components["EndPoint"]->at("properties").at("Seconds");
    EXPECT_EQ(seconds.at("type"), "number");
    EXPECT_EQ(seconds.at("description"), "seconds from the leader's arrival to the squad taking cover");
    const ordered_json& direction = keys.components["Slide"]->at("properties").at("moveDirection");
    // An enumerated field is described by alternatives, and the first of them lists the names in
    // their declared order.
    EXPECT_EQ(direction.at("oneOf")[0].at("enum"), ordered_json::parse(R"(["Forward", "Backward"])"));
    const ordered_json& pools = keys.components["ObjectPooler"]->at("properties").at("pools");
    EXPECT_EQ(pools.at("items").at("properties").at("size").at("type"), "integer");
    // The tags a scene object may use come from the project settings, so both lists must have the
    // same length.
    EXPECT_EQ(schema.at("$defs").at("object").at("properties").at("tag").at("enum").size(),
              settings.tags.size());
    EXPECT_FALSE(keys.components.count("Spawner_Base")) << "abstract types cannot be named";

    for (const auto& entry : fs::recursive_directory_iterator(DefaultContentDir())) {
        // Scenes and templates only: the project settings, the figures' clips and the balance target
        // are files of their own.
        const fs::path name = entry.path().filename();
        if (entry.path().extension() != ".json" || name == "project.json" || name == "figures.json" ||
            name == "balance-target.json")
            continue;
        std::ifstream in(entry.path());
        const json file = json::parse(in);
        // Checks the top-level keys here; the objects below them are left to CheckObject.
        for (const auto& [key, value] : file.items())
            EXPECT_TRUE(schema.at("properties").contains(key)) << entry.path() << ": " << key;
        // A scene may have no templates and a template file no objects, so the missing part is
        // read as empty instead of raising an error.
        const json objects = file.value("objects", json::array());
        const json templates = file.value("templates", json::object());
        for (const json& o : objects) keys.CheckObject(o, entry.path().string());
        for (const auto& [templateName, t] : templates.items()) keys.CheckObject(t, templateName);
    }
    // Without this the loop would also pass if it had found no files or no components at all.
    EXPECT_GT(keys.checked, 100u) << "the shipped content was read";
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Runs the validator of the JSON Schema reference implementation on each document: one line
// per error, "POINTER: MESSAGE"; false with a reason when Python's jsonschema is missing.
bool Validate(const fs::path& schema, const std::vector<fs::path>& docs, std::vector<std::string>& out,
              std::string& reason) {
    const fs::path script = schema.parent_path() / "validate.py";
    // The script prints "DOC" before the errors of each document, so a document without errors
    // still gets its own empty entry. Line breaks within a message become spaces to keep one error
    // to a line, and sorting by path gives the errors a steady order. A missing module is told by
    // the word "MISSING" and not by the exit code. The temporary stream closes at the end of the
    // statement, so the script is complete before python3 starts.
    std::ofstream(script) << R"(import json, sys
try:
    import jsonschema
except ImportError:
    print("MISSING")
    sys.exit(0)
v = jsonschema.Draft202012Validator(json.load(open(sys.argv[1])))
for doc in sys.argv[2:]:
    print("DOC")
    for e in sorted(v.iter_errors(json.load(open(doc))), key=lambda e: list(e.absolute_path)):
        print("/" + "/".join(str(p) for p in e.absolute_path) + ": " + e.message.replace("\n", " "))
)";
    std::string cmd = "python3 " + script.string() + " " + schema.string();
    for (const fs::path& d : docs) cmd += " " + d.string();
    // Error output is merged into the same pipe, so when python3 itself cannot start, the shell's
    // message ends up in the reason. popen fails only if the pipe or the shell cannot be set up,
    // not when the program is missing.
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) {
        reason = "cannot run python3";
        return false;
    }
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    ::pclose(p);
    // No "DOC" at all means the script never reached a document. An empty list of documents gives
    // the same result, so callers must pass at least one.
    if (text.rfind("MISSING", 0) == 0 || text.find("DOC") == std::string::npos) {
        reason = "Python's jsonschema is not installed (Debian: python3-jsonschema): " + text.substr(0, 200);
        return false;
    }
    std::stringstream lines(text);
    // Starts before the first document, so lines printed ahead of the first "DOC" are dropped. The
    // index counts from 0 in step with emplace_back, which is right only if out is empty on entry.
    int doc = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line == "DOC") {
            out.emplace_back();
            ++doc;
        } else if (doc >= 0) {
            out[size_t(doc)] += line + "\n";
        }
    }
    return true;
}

// The shipped content passes the schemas as they are; each planted mistake is reported at the
// field that holds it.
TEST(TypesCommand, TheSchemasPassTheShippedContentAndPointAtEachPlantedMistake) {
    // The process id keeps test runs that go on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("squadrun-schema-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes one of the two schemas into the working directory and returns its path. The
    // expectation reports a failed export but lets the lambda go on and return a value, which an
    // assertion could not do here.
    auto schemaFile = [&](bool project) {
        std::ostringstream out, err;
        EXPECT_EQ(WriteSceneSchema(DefaultContentDir(), project, out, err), 0) << err.str();
        const fs::path file = dir / (project ? "project.schema.json" : "scene.schema.json");
        std::ofstream(file) << out.str();
        return file;
    };
    const fs::path scene = schemaFile(false), project = schemaFile(true);

    std::vector<fs::path> shipped;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : fs::recursive_directory_iterator(DefaultContentDir() / folder))
            if (entry.path().extension() == ".json") shipped.push_back(entry.path());
    std::vector<std::string> found;
    std::string reason;
    // Only this first call may skip the test. Once it has worked, Python and the module are known
    // to be there, so the later calls are assertions.
    if (!Validate(scene, shipped, found, reason)) GTEST_SKIP() << reason;
    // Results come back in the order the documents were passed, so the same index names the file
    // and its errors.
    for (size_t i = 0; i < shipped.size(); ++i) EXPECT_EQ(found[i], "") << shipped[i];
    // Validate appends to the list but fills it by index from 0, so the old results have to go
    // first.
    found.clear();
    ASSERT_TRUE(Validate(project, {DefaultContentDir() / "project.json"}, found, reason)) << reason;
    EXPECT_EQ(found[0], "") << "project.json";

    struct Case {
        const char* mistake;
        bool project;
        const char* text;
        const char* says;  // the error's pointer and what it says, in part
    };
    // An unexpected key is reported at the object that holds it, not at the key: "Secnds" gives
    // /objects/0/components/0, while a wrong value gives the pointer of the field itself. A
    // mistake at the root has an empty path, which the script prints as "/", so the expected text
    // for "frameRate" starts at the colon. The mass of 0 is refused because its lower bound is
    // exclusive.
    const Case cases[] = {
        {"a field name misspelt", false,
         R"({"objects": [{"components": [{"type": "EndPoint", "Secnds": 1}]}]})",
         "/objects/0/components/0: Additional properties are not allowed ('Secnds' was unexpected)"},
        {"a field of the wrong kind", false,
         R"({"objects": [{"components": [{"type": "EndPoint", "Seconds": "one"}]}]})",
         "/objects/0/components/0/Seconds: 'one' is not of type 'number'"},
        {"a number out of its range", false,
         R"({"objects": [{"components": [{"type": "Rigidbody", "mass": 0}]}]})",
         "/objects/0/components/0/mass: 0 is less than or equal to the minimum of 0"},
        {"an override of the wrong kind", false,
         R"({"objects": [{"template": "GateSum", "override": {"UpgradeGate.gateFactor": "four"}}]})",
         "/objects/0/override/UpgradeGate.gateFactor: 'four' is not of type 'integer'"},
        {"an override inside the copy of the wrong kind", false,
         R"({"objects": [{"template": "GateSum", "override": {"Label/TextLabel.text": 4}}]})",
         "/objects/0/override/Label/TextLabel.text: 4 is not of type 'string'"},
        {"an override naming no field", false,
         R"({"objects": [{"template": "GateSum", "override": {"UpgradeGate.gateFactr": 4}}]})",
         "/objects/0/override: 'UpgradeGate.gateFactr' does not match any of the regexes"},
        {"an unknown template", false, R"({"objects": [{"template": "GateSumm"}]})",
         "/objects/0/template: 'GateSumm' is not one of"},
        {"an unknown tag", false, R"({"objects": [{"tag": "Plyer"}]})",
         "/objects/0/tag: 'Plyer' is not one of"},
        {"an unknown layer", false, R"({"objects": [{"layer": "Grund"}]})",
         "/objects/0/layer: 'Grund' is not one of"},
        {"an include of no template file", false, R"({"include": ["templates/nope.json"]})",
         "/include/0: 'templates/nope.json' is not one of"},
        {"an id with a slash", false, R"({"objects": [{"id": "a/b"}]})",
         "/objects/0/id: 'a/b' does not match"},
        {"a frame time of 0", true, R"({"frameTime": 0})",
         "/frameTime: 0 is less than or equal to the minimum of 0"},
        {"an unknown setting", true, R"({"frameRate": 60})",
         ": Additional properties are not allowed ('frameRate'"},
        {"a start scene not in the build", true, R"({"startScene": "Level 99"})",
         "/startScene: 'Level 99' is not one of"},
    };
    // One run of the validator takes one schema, so the documents are split by the schema they are
    // meant for.
    std::vector<fs::path> sceneDocs, projectDocs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const fs::path doc = dir / ("case-" + std::to_string(i) + ".json");
        std::ofstream(doc) << cases[i].text;
        (cases[i].project ? projectDocs : sceneDocs).push_back(doc);
    }
    std::vector<std::string> sceneFound, projectFound;
    ASSERT_TRUE(Validate(scene, sceneDocs, sceneFound, reason)) << reason;
    ASSERT_TRUE(Validate(project, projectDocs, projectFound, reason)) << reason;
    // Each counter walks its own result list in case order. The first eleven cases are scenes and
    // use up sceneFound 0 to 10; the twelfth, with the frame time, then reads projectFound 0. A
    // list that is too short makes at() throw instead of reading past the end.
    size_t s = 0, p = 0;
    for (const Case& c : cases) {
        const std::string& errors = c.project ? projectFound.at(p++) : sceneFound.at(s++);
        EXPECT_NE(errors.find(c.says), std::string::npos) << c.mistake << ": got\n" << errors;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace app
