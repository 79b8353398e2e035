# Sources of this folder, relative to the component root.
list(APPEND DFW_SOURCES
  frame/logger_instance.cpp
  frame/user_exceptions.cpp
)
list(APPEND DFW_TEST_SOURCES
  frame/logger_instance_test.cpp
  frame/user_exceptions_test.cpp
)
