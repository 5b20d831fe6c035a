# The generated skull, teeth and mandible models: the geometry code builds a
# host tool that writes the model texts into a C++ source at build time,
# which CLYEGNVW compiles and registers as RCDATA 18, 19 and 20. The tests
# link the geometry code too, to check the shapes and the embedded bytes.
add_library(skull_model_geometry STATIC models/SkullModelGeometry.cpp)
calyra_defaults(skull_model_geometry)

add_executable(skull_model_generator models/SkullModelGenerator.cpp)
calyra_defaults(skull_model_generator)
target_link_libraries(skull_model_generator PRIVATE skull_model_geometry)

set(SKULL_MODEL_DATA ${CMAKE_CURRENT_BINARY_DIR}/SkullModelData.cpp)
add_custom_command(OUTPUT ${SKULL_MODEL_DATA}
  COMMAND skull_model_generator ${SKULL_MODEL_DATA}
  DEPENDS skull_model_generator
  COMMENT "Generating the skull models"
  VERBATIM)
target_sources(CLYEGNVW PRIVATE models/SkullModelData.h ${SKULL_MODEL_DATA})
