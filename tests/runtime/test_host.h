// The runtime tests' names for the shared fake host and the host objects it hands out.
#pragma once

#include "tests/support/fake_host.h"

using HostCall = support::HostCall;
using TestHost = support::FakeHost;
using HostServiceFactory = support::HostServiceFactory;
using TestTextService = support::FakeTextService;
using TestCore = support::FakeCore;
