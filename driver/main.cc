/*
 * Hands the parameters to run, then flushes buffered output before its status is returned.
 */
#include "driver/run.h"
#include "platform/system_platform.h"

int main(int argc, char** argv) {
  const std::unique_ptr<weekrun::Platform> platform = weekrun::make_system_platform();
  const int status = weekrun::run(*platform, weekrun::system_invocation(argc, argv));
  platform->flush();
  return status;
}
