#include "tools/mkepisode/formats.h"
