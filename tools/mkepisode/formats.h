// Encoders of the episode file formats (placeholder).
#pragma once
