// `squadrun types`: defaults, descriptions, list element shapes and argument types, every unknown
// name reported; and the editors' schema, which must accept every shipped scene's keys.
#include "app/commands/types_command.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ListTypes({"Nope", "EndPoint", "Bogus", "Slide"}, out, err), 2);
    EXPECT_EQ(err.str(), "error: unknown component type 'Nope'\nerror: unknown component type 'Bogus'\n");
    EXPECT_NE(out.str().find("EndPoint\n"), std::string::npos);
    EXPECT_NE(out.str().find("Slide\n"), std::string::npos) << "names after an unknown one still listed";
}

// The keys a scene object may have and those of each component, by the schema.
struct SchemaKeys {
    explicit SchemaKeys(const ordered_json& schema) : defs(schema.at("$defs")) {
        for (const auto& c : defs.at("component").at("oneOf"))
            components[c.at("properties").at("type").at("const").get<std::string>()] = &c;
    }
    void CheckObject(const json& o, const std::string& where) {
        const ordered_json& props = defs.at("object").at("properties");
        for (const auto& [key, value] : o.items()) {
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
        ASSERT_NE(it, components.end()) << where << ": type " << type;
        for (const auto& [key, value] : c.items())
            EXPECT_TRUE(it->second->at("properties").contains(key)) << where << ": " << type << "." << key;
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
    ASSERT_EQ(WriteSceneSchema(DefaultContentDir(), out, err), 0) << err.str();
    const ordered_json schema = ordered_json::parse(out.str());
    SchemaKeys keys(schema);
    ASSERT_TRUE(keys.components.count("EndPoint"));
    const ordered_json& seconds = keys.components["EndPoint"]->at("properties").at("Seconds");
    EXPECT_EQ(seconds.at("type"), "number");
    EXPECT_EQ(seconds.at("description"), "seconds from the leader's arrival to the squad taking cover");
    const ordered_json& direction = keys.components["Slide"]->at("properties").at("moveDirection");
    EXPECT_EQ(direction.at("oneOf")[0].at("enum"), ordered_json::parse(R"(["Forward", "Backward"])"));
    const ordered_json& pools = keys.components["ObjectPooler"]->at("properties").at("pools");
    EXPECT_EQ(pools.at("items").at("properties").at("size").at("type"), "integer");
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
        for (const auto& [key, value] : file.items())
            EXPECT_TRUE(schema.at("properties").contains(key)) << entry.path() << ": " << key;
        const json objects = file.value("objects", json::array());
        const json templates = file.value("templates", json::object());
        for (const json& o : objects) keys.CheckObject(o, entry.path().string());
        for (const auto& [name, t] : templates.items()) keys.CheckObject(t, name);
    }
    EXPECT_GT(keys.checked, 100u) << "the shipped content was read";
}

}  // namespace
}  // namespace app
