/*
 * Declares the `types` command for the command table. Parsing fills a shared record of options,
 * and the returned closure then picks the JSON schema or the plain listing.
 */
#include <memory>

#include "app/commands/command_table.h"
#include "app/commands/shared_options.h"
#include "app/commands/types_command.h"

namespace app {
namespace {

struct TypesLine {
    std::vector<std::string> names;
    bool jsonSchema = false;
    bool project = false;
};

CommandRun DeclareTypes(CLI::App& command, CommandContext& context) {
    // Shared, because the parser writes into it after this function has returned and the closure
    // reads it later still. `context` is held by reference, so it must outlive the closure.
    auto line = std::make_shared<TypesLine>();
    command.add_option("name", line->names, "only these types");
    command.add_flag("--json-schema", line->jsonSchema,
                     "write a JSON schema of scene files for editors instead");
    command.add_flag("--project", line->project, "with --json-schema: the schema of project.json");
    AddContentOption(command, context, "the content folder (tags and layers for the schema)");
    return [line, &context](std::ostream& out, std::ostream& err) {
        // Names are ignored with --json-schema, and --project is ignored without it.
        return line->jsonSchema ? WriteSceneSchema(context.content, line->project, out, err)
                                : ListTypes(line->names, out, err);
    };
}

}  // namespace

CommandEntry TypesEntry() {
    return {"types", "list the component types scenes may name, with their fields", DeclareTypes};
}

}  // namespace app
