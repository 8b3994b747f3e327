# A toolchain file that runs a cross build's programs under qemu-user, so that its tests run on the build machine.
#
# It only adds the emulator to a cross build set up otherwise, as
# dh_auto_configure sets one up (CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR,
# the compilers); name it with CMAKE_TOOLCHAIN_FILE, which CMake also takes
# from the environment. Each program then runs as `qemu-CPU -L / program`:
# no binfmt_misc is needed, and -L / finds the target's libraries where
# Debian's multiarch layout puts them. The statically linked qemu comes
# first, since the dynamic one would apply an LD_PRELOAD meant for the
# program to itself.

# CMake's processor names where qemu's differ.
set(qemu_cpu_of_armv7l arm)
set(qemu_cpu_of_i686 i386)
set(qemu_cpu_of_mips64 mips64el)

if(CMAKE_SYSTEM_PROCESSOR)
  set(qemu_cpu ${CMAKE_SYSTEM_PROCESSOR})
  if(DEFINED qemu_cpu_of_${qemu_cpu})
    set(qemu_cpu ${qemu_cpu_of_${qemu_cpu}})
  endif()
  find_program(QEMU_USER NAMES qemu-${qemu_cpu}-static qemu-${qemu_cpu} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_USER} -L /)
endif()
