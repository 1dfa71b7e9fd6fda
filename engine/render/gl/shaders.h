// GLSL ES 3.00 sources of the renderer's programs. The version line is added when compiling:
// "#version 300 es" with precision statements, or "#version 330 core" on desktop GL.
#pragma once

namespace eng::gl {

extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kWaterVs;
extern const char* const kWaterFs;
extern const char* const kParticleVs;
extern const char* const kParticleFs;
extern const char* const kUiVs;
extern const char* const kUiFs;

} // namespace eng::gl
