# The test doubles that the suites, the fuzz targets and the benchmarks share, each built
# once (also where only the benchmarks are built):
# - RzTestDoubles: the fake clipboard and the local HTTPS server, on Qt and the shared
#   definitions only (no test main, no GoogleTest);
# - RzFakeKeyLogHost: the stand-in main window that hosts key-log documents.
# Included by tests/ and bench/, whichever comes first.
include_guard(GLOBAL)

# The local HTTPS server's certificates, made at build time (never committed).
set(RZ_TEST_CERT_DIR "${CMAKE_BINARY_DIR}/test-certs")
add_custom_command(OUTPUT "${RZ_TEST_CERT_DIR}/ca.pem"
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/make_test_certs.sh" "${RZ_TEST_CERT_DIR}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_test_certs.sh"
  COMMENT "Making the test certificates")
add_custom_target(RzTestCertificates DEPENDS "${RZ_TEST_CERT_DIR}/ca.pem")

add_library(RzTestDoubles STATIC
  "${CMAKE_CURRENT_LIST_DIR}/FakeClipboard.cpp" "${CMAKE_CURRENT_LIST_DIR}/FakeClipboard.h"
  "${CMAKE_CURRENT_LIST_DIR}/LocalHttpsServer.cpp" "${CMAKE_CURRENT_LIST_DIR}/LocalHttpsServer.h")
rz_project_target(RzTestDoubles)
target_include_directories(RzTestDoubles PUBLIC "${CMAKE_CURRENT_LIST_DIR}")
target_link_libraries(RzTestDoubles PUBLIC RZCommon Qt6::Network)
target_compile_definitions(RzTestDoubles PUBLIC RZ_TEST_CERT_DIR="${RZ_TEST_CERT_DIR}")
add_dependencies(RzTestDoubles RzTestCertificates)

set(key_log_host_dir "${CMAKE_SOURCE_DIR}/tests/documents")
add_library(RzFakeKeyLogHost STATIC
  "${key_log_host_dir}/FakeKeyLogHost.cpp" "${key_log_host_dir}/FakeKeyLogHost.h")
rz_project_target(RzFakeKeyLogHost)
target_include_directories(RzFakeKeyLogHost PUBLIC "${key_log_host_dir}")
target_link_libraries(RzFakeKeyLogHost PUBLIC RzTestDoubles tavrin_keylog)
