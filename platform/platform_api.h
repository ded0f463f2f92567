// Visibility of the platform layer's interface: libplatform.so exports exactly what is marked.
#pragma once

#define PLATFORM_API __attribute__((visibility("default")))
