# Sources of this folder, relative to the component root.
list(APPEND DFW_SOURCES
  config/config_file.cpp
  config/dfwconfigreader.cpp
  config/ncc_reader.cpp
  config/rsm_group.cpp
  config/rsm_reader.cpp
  config/address_resolution.cpp
  config/dsc_reader.cpp
  config/dsc_value.cpp
  config/sdc_reader.cpp
)
list(APPEND DFW_TEST_SOURCES
  config/config_file_test.cpp
  config/dfwconfigreader_test.cpp
  config/ncc_reader_test.cpp
  config/rsm_group_test.cpp
  config/rsm_reader_test.cpp
  config/address_resolution_test.cpp
  config/dsc_reader_test.cpp
  config/dsc_value_test.cpp
  config/sdc_reader_test.cpp
  config/testing/reader_fixture.cpp
)
# The fixture's services load the message tables of the source tree.
set_source_files_properties(config/testing/reader_fixture.cpp PROPERTIES
  COMPILE_DEFINITIONS QSK_TEST_MESSAGE_DIR="${PROJECT_SOURCE_DIR}/data/messages")
