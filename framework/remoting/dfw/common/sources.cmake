# Sources of this folder, relative to the component root.
list(APPEND DFW_SOURCES
  common/trace.cpp
  common/remoting_mode.cpp
  common/ip_selection.cpp
  common/host_info.cpp
  common/service_attributes.cpp
)
list(APPEND DFW_TEST_SOURCES
  common/testing/utility_probe_runner.cpp
  common/trace_test.cpp
  common/remoting_mode_test.cpp
  common/ip_selection_test.cpp
  common/host_info_test.cpp
  common/service_attributes_test.cpp
)
