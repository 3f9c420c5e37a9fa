// GlRenderer: the OpenGL ES 3.0 / WebGL2 backend (one shader dialect, "#version 300 es").
//
// A frame: shadow map (instanced depth pass, PCF-filtered when soft) → sky gradient → opaque
// batches (instanced, blend shapes on the GPU) → world text → transparent batches back to front
// → particles; then the UI list in submission order, and particles marked to draw on top. Diffuse
// plus rim lighting with a bright hemisphere ambient gives the cartoon look; fog fades the far
// track into the sky's horizon colour. Meshes and textures are uploaded once and cached by
// identity (re-uploaded when their version changes). The mesh program comes in variants by what
// the frame uses (shadow taps, a texture, the fog's kind), built on first use, so no fragment pays
// for a branch it never takes (CPU rasterisers run both sides). Needs a current GL context on this thread;
// this header includes no GL itself, so the app can create it anywhere.
#pragma once

#include "platform/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Returns nullptr (with one log line) when the context lacks what the renderer needs.
std::unique_ptr<Renderer> CreateGlRenderer();

// Starts compiling the interface's program in the current context, for a renderer made later.
// The renderer issues the world's programs after its first interface frame and waits on them
// when a frame first draws the world, so a first screen of interface waits on its own alone.
void StartGlPrograms();

// Reads the default framebuffer's pixels (RGBA8, rows from the top).
bool ReadFramebuffer(int width, int height, std::vector<uint8_t>& rgba);

} // namespace Engine
