#pragma once
#include "protocol/device_cmd.h"
