# Cross build for Linux aarch64 with Debian's GCC cross compiler; programs run under qemu-user,
# which finds the aarch64 loader and libraries in the compiler's sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VOR_AARCH64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VOR_AARCH64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VOR_AARCH64_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${VOR_AARCH64_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${VOR_AARCH64_TRIPLE})
