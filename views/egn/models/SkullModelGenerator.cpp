// The build's skull model generator: writes a C++ source that holds the
// model texts of resources 18, 19 and 20 as byte arrays, for the library
// to register as its model resources.
//
//   skull_model_generator <output.cpp>

#include "views/egn/models/SkullModelGeometry.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

void WriteBytes(std::ofstream& out, const char* name, const std::string& text) {
    out << "const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < text.size(); ++i) {
        out << (i % 24 == 0 ? "\n" : "")
            << static_cast<unsigned>(static_cast<unsigned char>(text[i])) << ',';
    }
    out << "\n};\n\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "// Made by the skull model generator at build time; do not edit.\n"
               "#include \"views/egn/models/SkullModelData.h\"\n\n"
               "namespace clyegnvw {\nnamespace {\n\n";
        WriteBytes(out, "kSimpleSkull",
                   skullmodels::ResourceText(skullmodels::kSimpleSkullResource));
        WriteBytes(out, "kDetailedSkull",
                   skullmodels::ResourceText(skullmodels::kDetailedSkullResource));
        WriteBytes(out, "kJaw", skullmodels::ResourceText(skullmodels::kJawResource));
        out << "} // namespace\n\n"
               "std::string_view BuiltInModelText(unsigned id) {\n"
               "    const auto view = [](const unsigned char* bytes, std::size_t size) {\n"
               "        return std::string_view(reinterpret_cast<const char*>(bytes), size);\n"
               "    };\n"
               "    switch (id) {\n"
               "    case kSimpleSkullModel: return view(kSimpleSkull, sizeof kSimpleSkull);\n"
               "    case kDetailedSkullModel: return view(kDetailedSkull, sizeof kDetailedSkull);\n"
               "    case kJawModel: return view(kJaw, sizeof kJaw);\n"
               "    default: return {};\n"
               "    }\n"
               "}\n\n"
               "} // namespace clyegnvw\n";
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
