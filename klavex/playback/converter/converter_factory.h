// The converter service's factory: a new converter for every playback request.
#pragma once

#include "klavex/playback/converter/pianocorder_converter.h"
#include "runtime/servicei.h"

inline constexpr const char *CONVERTER_SERVICE_NAME = "Pianocorder to PCM converter service";

class ConverterFactory final : public MultiServiceFactory<PianocorderConverter> {
  public:
    ConverterFactory() : MultiServiceFactory(ServiceType::conv, CONVERTER_SERVICE_NAME) {}
};
