#pragma once
#include "platform/io/Files.h"
