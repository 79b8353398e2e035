# Sources of this folder, relative to the component root.
list(APPEND DFW_SOURCES
  generated/component_info.cpp
  generated/dfwconfigreader_base.cpp
  generated/dfwconfigreader_factory.cpp
  generated/entry_points.cpp
)
list(APPEND DFW_TEST_SOURCES
  generated/component_info_test.cpp
  generated/dfwconfigreader_base_test.cpp
  generated/dfwconfigreader_factory_test.cpp
)
