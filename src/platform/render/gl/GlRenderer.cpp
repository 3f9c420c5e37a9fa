// GlRenderer: the GLES 3 backend. See GlRenderer.h for the frame's passes.
#include "platform/render/gl/GlRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlShaders.h"

#include <GLES3/gl3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

namespace {

// Programs are built in two steps: every compile and link is issued first, and their results
// are asked for only afterwards. Asking waits for the driver; a browser compiles what was issued
// side by side (in parallel where it can) while the game goes on issuing.
struct PendingProgram {
    // Used in log messages, and as the first half of the lookup key in StartProgram.
    const char* name;
    // GL names owned by whoever holds the struct. FinishProgram frees both shaders and hands the
    // program on, or deletes it as well when linking failed.
    GLuint vertex, fragment, program;
};

// Programs started before a renderer was made (StartGlPrograms), by name and header.
std::vector<std::pair<std::string, PendingProgram>>& StartedPrograms() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // constructed.
    static std::vector<std::pair<std::string, PendingProgram>> started;
    return started;
}

// `header` goes before both sources (a "#version" line and defines), when given.
PendingProgram StartProgram(const char* vs, const char* fs, const char* name, const char* header = nullptr) {
    // Takes a waiting program with the same name and header if there is one, and otherwise issues
    // a new compile and link. It reads back no status, because that would make the caller wait
    // here and lose the time won by issuing several programs in a row.
    auto& started = StartedPrograms();
    // The header is part of the key because the mesh variants share the name "mesh" and differ in
    // their defines alone.
    const std::string key = std::string(name) + (header ? header : "");
    for (auto it = started.begin(); it != started.end(); ++it)
        if (it->first == key) {
            // Copied out before the erase invalidates the iterator. The entry leaves the list, so
            // its GL objects have a single owner, and a second request for the same key compiles
            // anew.
            PendingProgram p = it->second;
            started.erase(it);
            return p;
        }
    PendingProgram p{name, glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER),
                     glCreateProgram()};
    const char* vertex[] = {header, vs};
    const char* fragment[] = {header, fs};
    // GL joins the strings in order. With a header both entries are sent (count 2 from index 0);
    // without one the null entry at index 0 is skipped (count 1 from index 1).
    int first = header ? 0 : 1;
    glShaderSource(p.vertex, 2 - first, vertex + first, nullptr);
    glShaderSource(p.fragment, 2 - first, fragment + first, nullptr);
    glCompileShader(p.vertex);
    glCompileShader(p.fragment);
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    glLinkProgram(p.program);
    return p;
}

// The program, or 0 (with the compiler's or linker's message) when it failed.
GLuint FinishProgram(const PendingProgram& p) {
    // This query is where the waiting happens: the driver must have finished compiling and linking
    // to answer it.
    GLint linked = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        // A link also fails when one of the shaders did not compile, so both are asked first.
        // Their messages name the real cause, while the linker's message often says little more
        // than that a shader is missing.
        for (GLuint shader : {p.vertex, p.fragment}) {
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (compiled) continue;
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            Log::Error(std::string("GL shader ") + p.name + " does not compile: " + log);
        }
        glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
        Log::Error(std::string("GL program ") + p.name + " does not link: " + log);
    }
    // Shaders still attached to a program are just marked for deletion here and go when the
    // program goes, so a linked program keeps working.
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    if (!linked) {
        glDeleteProgram(p.program);
        return 0;
    }
    return p.program;
}

// A linked program with a cache of its uniform locations. The cache holds for one `id`; a
// different program put in the same object would need an empty map.
struct Program {
    GLuint id = 0;
    // -1 matches no frame, since Render raises the counter to 1 before it draws, so a new program
    // gets its uniforms on first use.
    int64_t frame = -1; // the frame whose uniforms it holds (mesh programs)
    std::unordered_map<std::string, GLint> uniforms;
    // Asks the driver once per name and remembers the answer. A uniform the shader lacks, or that
    // was optimised away, is remembered as -1, which the glUniform calls silently ignore.
    GLint U(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        uniforms.emplace(name, loc);
        return loc;
    }
};

// One vertex as stored in the buffer, 40 bytes. Upload describes this layout to GL with offsetof,
// so a new field needs its own attribute there. The colour is four packed bytes that GL widens to
// 0..1.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint32_t color;
    float part; // its sub-mesh
};

// The GL side of one Mesh: a vertex array that records the layout, with its buffers. `deltas`
// stays 0 until the mesh first has blend shapes.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0, deltas = 0;
    // Mesh::Version() at the last upload; a difference makes Upload send the data again.
    uint64_t version = 0;
    // Blend shapes uploaded, at most 4.
    int shapes = 0;
    // Frame of the last Upload call, which Collect compares with the current frame.
    int64_t lastUsed = 0;
};

// One corner of a glyph quad, already in world space. Colour and outline travel with the vertex,
// so texts with different looks share a single draw call.
struct TextVertex {
    float position[3];
    float uv[2];
    uint32_t color;
    uint32_t outline;
    float outlineWidth;
};

// Data of one particle, read once per instance. The fourth float of positionSize is the size, and
// rotation is a quaternion in x, y, z, w order.
struct ParticleInstance {
    float positionSize[4];
    uint32_t color;
    float rotation[4];
};

struct Texture {
    GLuint id = 0;
    int64_t lastUsed = 0;
};

// An offscreen target for reduced render scale, multisampling and the edge filter (which reads
// its colour as a texture; the others blit from a renderbuffer).
struct Target {
    // Colour lives either in the renderbuffer `color` or in `texture`; the other one stays 0, and
    // Ensure tells the two kinds apart by that.
    GLuint fbo = 0, color = 0, texture = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    // Frees what exists and resets the fields to zero, so a second call does nothing and the next
    // Ensure builds from scratch.
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (texture) glDeleteTextures(1, &texture);
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = {};
    }
    // A renderbuffer with `s` samples (none at 0) attached to the bound framebuffer.
    static GLuint Renderbuffer(int w, int h, int s, GLenum format, GLenum attachment) {
        GLuint buffer = 0;
        glGenRenderbuffers(1, &buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (s > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
        return buffer;
    }
    // `sampled` asks for a texture (without samples).
    bool Ensure(int w, int h, int s, bool withDepth, bool sampled = false) {
        // Cleared before the comparison below; otherwise a sampled target asked for with samples
        // would never match its stored 0 and would be rebuilt on each call.
        if (sampled) s = 0;
        // withDepth is not compared, so one Target must be asked for with the same value each
        // time: _scene passes true, _resolve false. On this early return the framebuffer binding
        // is left alone, while a rebuild leaves the window bound, so callers bind what they need
        // afterwards.
        if (fbo && w == width && h == height && s == samples && sampled == (texture != 0)) return true;
        Release();
        width = w;
        height = h;
        samples = s;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (sampled) {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
            // The texture has a single level, so its filter must not ask for mipmaps, as GL's
            // default does; the texture would count as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        } else {
            color = Renderbuffer(w, h, s, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        }
        if (withDepth) depth = Renderbuffer(w, h, s, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) Release();
        return ok;
    }
};

// glUniform writes to the program in use, so `p` must have been made current first.
void SetVec3(Program& p, const char* name, Vec3 v) {
    glUniform3f(p.U(name), v.x, v.y, v.z);
}

// Draws a frame in two calls: Render for the 3D world, then RenderUi for the interface and the
// particles over it. FrameBuilder turns the scene into batches and instances, and the passes send
// those to GL. The GL context must be current for each call, the destructor included. Passes share
// GL state, so a pass sets what it relies on and turns face culling back on when it ends.
class GlRenderer final : public Renderer {
public:
    bool Initialize();
    ~GlRenderer() override;
    std::string_view Name() const override { return "gles3"; }
    void Render(Scene& scene, int width, int height) override;
    void RenderUi(const UiDrawList& list, int width, int height) override;

private:
    GpuMesh* Upload(const Mesh& mesh);
    GLuint TextureFor(const Material& m);
    void UploadAtlases();
    void PointInstances(GLuint buffer, uint32_t first);
    void DrawBatches(const std::vector<DrawBatch>& batches, const std::vector<InstanceData>& instances,
                     GLuint instanceBuffer, bool shadow);
    void UploadMaterials(const FrameData& f);
    void BindMaterialPage(int page);
    void ShadowPass(const FrameData& f);
    void SkyPass(const FrameData& f);
    void TextPass(const FrameData& f);
    void ParticlePass(const std::vector<const ParticleSystem*>& systems, const FrameData& f, bool overlay);
    void EdgeFilterPass(int width, int height);
    void Collect();

    // Mesh programs by variant (MeshVariant), built on first use.
    static int MeshVariant(int shadows, bool textured, int fog, int vertexLight = 0) {
        return shadows | (textured ? 4 : 0) | fog << 3 | vertexLight << 5;
    }
    Program* MeshProgram(int variant);
    void UseMeshProgram(int variant, const FrameData& f);
    // The world's programs are issued after the first interface frame is sent and finished
    // when a frame first needs them, so a screen of interface alone waits on its own program.
    void StartWorldPrograms();
    bool FinishWorldPrograms();

    Program _depth, _sky, _text, _particle, _ui, _edgeFilter;
    // Filled by StartWorldPrograms and emptied by FinishWorldPrograms, which matches entries to
    // programs by position.
    std::vector<PendingProgram> _pendingWorld;
    // Started: compiles are issued. Ready: the results have been asked for. Ok: the world can be
    // drawn. Ready is set once, so a failure is not tried again each frame.
    bool _worldStarted = false, _worldReady = false, _worldOk = false;
    // Pointers to the values stay valid when the map grows, which _boundMesh and MeshProgram's
    // result depend on. A variant that failed stays here with id 0.
    std::unordered_map<int, Program> _meshPrograms;
    int _meshVariant = -1; // of the frame's untextured batches
    // The mesh program UseMeshProgram last bound, or null when some other program may be in use.
    Program* _boundMesh = nullptr;
    // GLES 3 core drawing goes through a vertex array even when the shader reads no attributes;
    // the sky and the edge filter bind this one.
    GLuint _emptyVao = 0;
    GLuint _instanceBuffer = 0, _shadowInstanceBuffer = 0;
    GLuint _materialBuffer = 0;
    std::vector<float> _materialData;
    // Page bound to uniform binding 0; -1 forces the next BindMaterialPage to bind.
    int _materialPage = -1;
    GLuint _textVao = 0, _textVbo = 0;
    GLuint _particleVao = 0, _particleQuad = 0, _particleInstances = 0;
    GLuint _uiVao = 0, _uiVbo = 0, _uiIbo = 0;
    GLuint _glyphTexture = 0, _spriteTexture = 0, _whiteTexture = 0;
    // Stays 0 until sprites are uploaded; RenderUi binds the white texture until then.
    uint64_t _spriteVersion = 0;
    int _spriteHeight = 0; // of the uploaded atlas
    bool _glyphAllocated = false;
    GLuint _shadowFbo = 0, _shadowTexture = 0;
    // 0 until the first ShadowPass, which makes Render see a size change and draw the map.
    int _shadowSize = 0;
    // The matrix the current shadow map was drawn with, which may be older than this frame.
    Mat4 _lightViewProj{1.0f};
    Target _scene, _resolve;
    int _windowSamples = -1; // multisampling of the window's own framebuffer, read on first use
    // A CPU rasteriser that sorts a whole pass into screen tiles before any thread draws it
    // (llvmpipe): a flush after the opaque pass lets its threads draw those pixels while the
    // see-through parts are still being sorted, instead of after them.
    bool _flushAfterOpaque = false;

    std::unordered_map<uint64_t, GpuMesh> _meshes;
    std::unordered_map<std::string, Texture> _textures;
    int64_t _frame = 0;

    FrameBuilder _builder;
    FrameData _frameData;
    UiGeometry _uiGeometry;
    std::vector<TextVertex> _textVerts;
    std::vector<ParticleInstance> _particleData;
    FrameData _lastFrame; // camera of the last 3D frame, for particles drawn over the UI
    bool _haveLastFrame = false;
};

// GL ignores deletes of name 0, so this also serves a renderer whose Initialize returned early.
GlRenderer::~GlRenderer() {
    for (auto& [id, m] : _meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        if (m.deltas) glDeleteBuffers(1, &m.deltas);
    }
    for (auto& [k, t] : _textures)
        glDeleteTextures(1, &t.id);
    GLuint textures[] = {_glyphTexture, _spriteTexture, _whiteTexture, _shadowTexture};
    glDeleteTextures(4, textures);
    GLuint buffers[] = {_instanceBuffer, _shadowInstanceBuffer, _materialBuffer, _textVbo,
                        _particleQuad,   _particleInstances,    _uiVbo,          _uiIbo};
    glDeleteBuffers(8, buffers);
    GLuint vaos[] = {_emptyVao, _textVao, _particleVao, _uiVao};
    glDeleteVertexArrays(4, vaos);
    if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
    _scene.Release();
    _resolve.Release();
    for (Program* p : {&_depth, &_sky, &_text, &_particle, &_ui, &_edgeFilter})
        if (p->id) glDeleteProgram(p->id);
    // Programs that were issued but never finished, as when only the interface was ever drawn,
    // still own their shaders.
    for (const PendingProgram& p : _pendingWorld) {
        glDeleteShader(p.vertex);
        glDeleteShader(p.fragment);
        glDeleteProgram(p.program);
    }
    for (auto& [variant, p] : _meshPrograms)
        if (p.id) glDeleteProgram(p.id);
}

// Turns a variant number back into defines. For 46 it writes SHADOWS 2, TEXTURED 1, FOG 1 and
// VERTEX_LIGHT 1. The version line comes first because GLSL allows no code before it. The text
// also serves as part of StartProgram's key, so equal variants must give equal text.
std::string MeshHeader(int variant) {
    return "#version 300 es\n#define SHADOWS " + std::to_string(variant & 3) + "\n#define TEXTURED " +
           std::to_string((variant >> 2) & 1) + "\n#define FOG " + std::to_string((variant >> 3) & 3) +
           "\n#define VERTEX_LIGHT " + std::to_string((variant >> 5) & 3) + "\n" +
           GlShaders::MeshLighting.text;
}

// The interface's program (started, or taken from the one started early).
PendingProgram StartUiProgram() {
    // The name without a header is the key, so it must stay equal to the "ui" that StartGlPrograms
    // stores.
    return StartProgram(GlShaders::UiVertex, GlShaders::UiFragment, "ui");
}

void GlRenderer::StartWorldPrograms() {
    _worldStarted = true;
    // The order must match the programs array in FinishWorldPrograms, which pairs them by index.
    _pendingWorld = {
        StartProgram(GlShaders::DepthVertex, GlShaders::DepthFragment, "depth"),
        StartProgram(GlShaders::SkyVertex, GlShaders::SkyFragment, "sky"),
        StartProgram(GlShaders::TextVertex, GlShaders::TextFragment, "text"),
        StartProgram(GlShaders::ParticleVertex, GlShaders::ParticleFragment, "particle"),
        StartProgram(GlShaders::EdgeFilterVertex, GlShaders::EdgeFilterFragment, "edge filter"),
    };
    // The plainest mesh variant, which every frame falls back on; MeshProgram takes it.
    const std::string mesh = MeshHeader(0);
    // The key is spelled the way StartProgram builds it, name then header, so that MeshProgram(0)
    // finds this entry instead of compiling a second copy.
    StartedPrograms().emplace_back(
        "mesh" + mesh, StartProgram(GlShaders::MeshVertex, GlShaders::MeshFragment, "mesh", mesh.c_str()));
    glFlush(); // sends them to the driver now, not with the next frame's commands
}

// Waits for the world's programs the first time a frame needs them and remembers the verdict.
// Depth, sky, text, particles and the plain mesh variant are required; the edge filter is
// optional.
bool GlRenderer::FinishWorldPrograms() {
    if (_worldReady) return _worldOk; // decided once, mesh shaders included
    if (!_worldStarted) StartWorldPrograms();
    _worldReady = true;
    Program* programs[] = {&_depth, &_sky, &_text, &_particle, &_edgeFilter};
    for (size_t i = 0; i < _pendingWorld.size(); ++i)
        programs[i]->id = FinishProgram(_pendingWorld[i]);
    _pendingWorld.clear();
    // Without the edge filter the picture is only less smooth.
    if (!_edgeFilter.id) Log::Warning("GL renderer: no edge filter; edges stay as drawn");
    // The mesh variant taken from those started proves the context runs the mesh shaders.
    _worldOk = _depth.id && _sky.id && _text.id && _particle.id && MeshProgram(MeshVariant(0, false, 0));
    if (!_worldOk)
        Log::Error("GL renderer: the context cannot run the world's shaders; only the interface is drawn");
    return _worldOk;
}

// Builds what the interface needs to show its first frame, plus the vertex layouts and textures
// that do not depend on the world's programs. It fails only when the interface's own program does;
// world shaders that fail later leave the interface working.
bool GlRenderer::Initialize() {
    _ui.id = FinishProgram(StartUiProgram());
    if (!_ui.id) return false;
    const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which string_view must not be given.
    _flushAfterOpaque = device && std::string_view(device).find("llvmpipe") != std::string_view::npos;

    glGenVertexArrays(1, &_emptyVao);
    glGenBuffers(1, &_instanceBuffer);
    glGenBuffers(1, &_shadowInstanceBuffer);
    glGenBuffers(1, &_materialBuffer);

    // World text.
    glGenVertexArrays(1, &_textVao);
    glGenBuffers(1, &_textVbo);
    // The vertex array remembers the layout and the buffer bound when each attribute pointer is
    // set. The passes can therefore refill _textVbo each frame without describing it again.
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    GLsizei ts = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ts, (void*)offsetof(TextVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ts, (void*)offsetof(TextVertex, uv));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the bytes, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, ts, (void*)offsetof(TextVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, ts, (void*)offsetof(TextVertex, outline));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, ts, (void*)offsetof(TextVertex, outlineWidth));

    // Particles: one quad, instanced.
    glGenVertexArrays(1, &_particleVao);
    glGenBuffers(1, &_particleQuad);
    glGenBuffers(1, &_particleInstances);
    glBindVertexArray(_particleVao);
    // Two triangles covering a unit square centred on the origin.
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, _particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _particleInstances);
    GLsizei ps = sizeof(ParticleInstance);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ps, (void*)offsetof(ParticleInstance, positionSize));
    // A divisor of 1 moves the attribute on once per particle instead of once per corner.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, ps, (void*)offsetof(ParticleInstance, color));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ps, (void*)offsetof(ParticleInstance, rotation));
    glVertexAttribDivisor(3, 1);

    // UI.
    glGenVertexArrays(1, &_uiVao);
    glGenBuffers(1, &_uiVbo);
    glGenBuffers(1, &_uiIbo);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    // The index buffer binding is part of the vertex array's state, so it has to be bound while
    // _uiVao is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIbo);
    GLsizei us = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, (void*)offsetof(UiVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, us, (void*)offsetof(UiVertex, local));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, (void*)offsetof(UiVertex, color));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, (void*)offsetof(UiVertex, color2));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, us, (void*)offsetof(UiVertex, params));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, us, (void*)offsetof(UiVertex, extra));
    // Unbound so that a later index buffer binding cannot end up in the interface's vertex array.
    glBindVertexArray(0);

    // Textures: glyphs (R8), sprites (RGBA8), a white one for untextured draws.
    glGenTextures(1, &_glyphTexture);
    glGenTextures(1, &_spriteTexture);
    glGenTextures(1, &_whiteTexture);
    const uint32_t white = 0xffffffffu;
    glBindTexture(GL_TEXTURE_2D, _whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The atlases get their storage in UploadAtlases. The filters are set here because GL's
    // default wants mipmaps, which these textures do not have.
    for (GLuint t : {_glyphTexture, _spriteTexture}) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Rows are sent without padding. With the default of 4, a one-byte-per-pixel image whose width
    // is not a multiple of 4 would be read skewed. This is context state, set once for the uploads
    // that follow.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFrontFace(GL_CW); // the world is left-handed: front faces wind clockwise on screen
    return true;
}

// Returns the program of a variant, building it on first use, or null when it cannot be built. A
// failed variant keeps its map entry with id 0, so it is compiled and logged once and then answers
// null at once.
Program* GlRenderer::MeshProgram(int variant) {
    auto [it, added] = _meshPrograms.try_emplace(variant);
    Program& p = it->second;
    if (added) {
        p.id = FinishProgram(StartProgram(GlShaders::MeshVertex, GlShaders::MeshFragment, "mesh",
                                          MeshHeader(variant).c_str()));
        GLuint block = p.id ? glGetUniformBlockIndex(p.id, "Materials") : GL_INVALID_INDEX;
        if (p.id && block == GL_INVALID_INDEX) {
            Log::Error("GL renderer: the mesh program has no material block");
            glDeleteProgram(p.id);
            p.id = 0;
        }
        if (p.id) {
            // Points the block at uniform binding 0, where BindMaterialPage attaches its range.
            // This and the texture units below are stored in the program, so setting them once is
            // enough.
            glUniformBlockBinding(p.id, block, 0);
            glUseProgram(p.id);
            glUniform1i(p.U("uTexture"), 0);
            // Unit 1 holds the shadow map, bound in Render; unit 0 changes with the batches.
            glUniform1i(p.U("uShadowMap"), 1);
        }
    }
    return p.id ? &p : nullptr;
}

// Binds a mesh variant, giving it this frame's camera, light and fog the first time it is bound.
void GlRenderer::UseMeshProgram(int variant, const FrameData& f) {
    Program* p = MeshProgram(variant);
    // FinishWorldPrograms accepts the world only if this plain variant was built, so it is not
    // null while the world is drawn. The batch then loses its texture, fog and shadows but still
    // appears.
    if (!p) p = MeshProgram(MeshVariant(0, false, 0)); // built in Initialize
    if (p == _boundMesh) return;
    _boundMesh = p;
    glUseProgram(p->id);
    // Uniform values stay in a program while others are in use, so switching back within a frame
    // needs no second upload.
    if (p->frame == _frame) return;
    p->frame = _frame;
    glUniformMatrix4fv(p->U("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniformMatrix4fv(p->U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(_lightViewProj));
    SetVec3(*p, "uCameraPos", f.cameraPosition);
    // The shader gets the direction towards the light. With the light off it gets an arbitrary
    // unit vector, and the black colour below removes its effect.
    Vec3 toLight = f.light.enabled ? -glm::normalize(f.light.direction) : Vec3(0, 1, 0);
    SetVec3(*p, "uLightDir", toLight);
    SetVec3(*p, "uLightColor", f.light.enabled ? Vec3(f.light.color) * f.light.intensity : Vec3(0.0f));
    float amb = f.settings.ambientIntensity;
    SetVec3(*p, "uAmbientSky", Vec3(f.settings.ambientSky) * amb);
    SetVec3(*p, "uAmbientGround", Vec3(f.settings.ambientGround) * amb);
    glUniform4f(p->U("uFog"), f.settings.fogStart, f.settings.fogEnd, f.settings.fogDensity, 0.0f);
    SetVec3(*p, "uFogColor", Vec3(f.settings.fogColor));
    // The third value is the width of one shadow map texel in texture coordinates, for example
    // 1/2048. It is 0 while no map exists, which avoids a division by zero.
    glUniform4f(p->U("uShadow"), 0.0f, f.light.strength, _shadowSize > 0 ? 1.0f / _shadowSize : 0.0f,
                0.0015f);
}

// ---------------------------------------------------------------- resources

GpuMesh* GlRenderer::Upload(const Mesh& mesh) {
    GpuMesh& g = _meshes[mesh.Id()];
    // Set before the early return, so a mesh that never changes still counts as in use and is not
    // freed.
    g.lastUsed = _frame;
    if (g.vao && g.version == mesh.Version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.version = mesh.Version();
    // parted.source gives, for each uploaded vertex, the mesh vertex it comes from. Attributes are
    // therefore read through it, and the index buffer is the one made for the split list, not the
    // mesh's own.
    PartedVertices parted = SplitVerticesByPart(mesh);
    std::vector<MeshVertex> verts(parted.source.size());
    for (size_t v = 0; v < verts.size(); ++v) {
        size_t i = parted.source[v];
        const Vec3& p = mesh.positions[i];
        // Meshes may have fewer normals, uvs or colours than positions. Missing ones become an
        // upward normal, uv 0 and white, which leaves a tint unchanged.
        Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color(1.0f);
        verts[v] = MeshVertex{
            {p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, PackColor(c), static_cast<float>(parted.part[v])};
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    GLsizei s = sizeof(MeshVertex);
    glEnableVertexAttribArray(GlShaders::APosition);
    glVertexAttribPointer(GlShaders::APosition, 3, GL_FLOAT, GL_FALSE, s,
                          (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(GlShaders::ANormal);
    glVertexAttribPointer(GlShaders::ANormal, 3, GL_FLOAT, GL_FALSE, s, (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(GlShaders::AUv);
    glVertexAttribPointer(GlShaders::AUv, 2, GL_FLOAT, GL_FALSE, s, (void*)offsetof(MeshVertex, uv));
    glEnableVertexAttribArray(GlShaders::AColor);
    glVertexAttribPointer(GlShaders::AColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, s,
                          (void*)offsetof(MeshVertex, color));
    glEnableVertexAttribArray(GlShaders::APart);
    glVertexAttribPointer(GlShaders::APart, 1, GL_FLOAT, GL_FALSE, s, (void*)offsetof(MeshVertex, part));
    g.shapes = std::min(mesh.BlendShapeCount(), 4);
    if (g.shapes > 0) {
        if (!g.deltas) glGenBuffers(1, &g.deltas);
        // Four shapes of three floats per vertex, in a fixed layout even when fewer shapes exist.
        // Shape 1 of vertex 2 starts at 2 * 12 + 1 * 3 = 27. The pointers below use the same
        // layout in bytes: a stride of 48 and an offset of 12 per shape.
        std::vector<float> d(verts.size() * 12, 0.0f);
        for (int k = 0; k < g.shapes; ++k) {
            const auto& shape = mesh.blendShapes[k];
            for (size_t v = 0; v < verts.size(); ++v) {
                size_t i = parted.source[v];
                // A shape shorter than the mesh leaves the remaining vertices with a zero offset.
                if (i >= shape.deltaPositions.size()) continue;
                for (int c = 0; c < 3; ++c)
                    d[v * 12 + k * 3 + c] = shape.deltaPositions[i][c];
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.deltas);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.size() * sizeof(float)), d.data(),
                     GL_STATIC_DRAW);
    }
    // Goes through all four slots because the vertex array may hold an earlier version with more
    // shapes. A disabled slot reads a constant, zero in x, y and z by default, instead of stale
    // buffer data.
    for (int k = 0; k < 4; ++k) {
        if (k < g.shapes) {
            glEnableVertexAttribArray(GlShaders::ADelta0 + k);
            glVertexAttribPointer(GlShaders::ADelta0 + k, 3, GL_FLOAT, GL_FALSE, 48,
                                  (void*)(uintptr_t)(k * 12));
        } else {
            glDisableVertexAttribArray(GlShaders::ADelta0 + k);
        }
    }
    // Bound while g.vao is bound, so the vertex array keeps it and DrawBatches needs to bind
    // nothing but that.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(parted.indices.size() * sizeof(uint32_t)),
                 parted.indices.data(), GL_STATIC_DRAW);
    // Enables the per-instance attributes without giving them a buffer. PointInstances does that
    // before each draw, as the offset differs per batch.
    for (int k = GlShaders::IModel0; k <= GlShaders::IParams; ++k) {
        glEnableVertexAttribArray(k);
        glVertexAttribDivisor(k, 1);
    }
    glBindVertexArray(0);
    return &g;
}

GLuint GlRenderer::TextureFor(const Material& m) {
    // The key describes the texture's content, so materials with equal texture settings share one
    // GL texture.
    std::string key = m.texture.Key();
    Texture& t = _textures[key];
    t.lastUsed = _frame;
    if (t.id) return t.id;
    Image img = GenerateTexture(m.texture);
    glGenTextures(1, &t.id);
    // Uses the active texture unit. DrawBatches selects unit 0 before calling, otherwise this
    // would replace the shadow map on unit 1.
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.pixels.data());
    // The minifying filter below reads mipmaps, and they have to be made after the base level is
    // filled.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating lets a textureScale above 1 tile the image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t.id;
}

// Sends the rows of the two shared atlases that changed since the last upload. It binds textures
// on the active unit, so callers bind the textures they draw with afterwards.
void GlRenderer::UploadAtlases() {
    GlyphAtlas& glyphs = GlyphAtlas::Instance();
    // A renderer made after the glyphs were drawn (another window) takes every row in use; the
    // rest of the texture is allocated unsent (at start a few rows of glyphs of its 4 MB).
    if (!glyphs.Pixels().empty() && (!_glyphAllocated || glyphs.DirtyLow() <= glyphs.DirtyHigh())) {
        glBindTexture(GL_TEXTURE_2D, _glyphTexture);
        // An inclusive range of rows; low above high means nothing changed.
        int lo = glyphs.DirtyLow(), hi = glyphs.DirtyHigh();
        if (!_glyphAllocated) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::Size, GlyphAtlas::Size, 0, GL_RED,
                         GL_UNSIGNED_BYTE, nullptr);
            _glyphAllocated = true;
            lo = 0;
            hi = std::max(hi, glyphs.UsedHeight() - 1);
        }
        // Whole rows are sent: for rows 10 to 19 the count is 19 - 10 + 1 = 10, and the source
        // starts 10 * Size bytes in, at one byte per pixel.
        if (lo <= hi)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, lo, GlyphAtlas::Size, hi - lo + 1, GL_RED, GL_UNSIGNED_BYTE,
                            glyphs.Pixels().data() + static_cast<size_t>(lo) * GlyphAtlas::Size);
        glyphs.MarkUploaded();
    }
    SpriteAtlas& sprites = SpriteAtlas::Instance();
    if (sprites.Version() != _spriteVersion && !sprites.GetImage().IsEmpty()) {
        glBindTexture(GL_TEXTURE_2D, _spriteTexture);
        const Image& image = sprites.GetImage();
        // A new size (or a new renderer) allocates the texture and sends the rows in use (at start
        // only the first screen's pictures are painted); otherwise the rows painted since.
        int low = std::max(0, sprites.DirtyLow()), high = std::min(image.height - 1, sprites.DirtyHigh());
        // _spriteHeight is 0 in a new renderer, so the first upload takes this branch too.
        if (image.height != _spriteHeight) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            _spriteHeight = image.height;
            low = 0;
            high = std::min(image.height, sprites.UsedHeight()) - 1;
        }
        if (low <= high) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, low, image.width, high - low + 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.pixels.data() + static_cast<size_t>(low) * image.width * 4);
        }
        sprites.MarkUploaded();
        // Remembered after the upload, so the sprites are skipped until the atlas reports another
        // version.
        _spriteVersion = sprites.Version();
    }
}

// Runs at the start of Render, before a batch of the new frame has asked for a mesh or texture.
void GlRenderer::Collect() {
    // Meshes and textures nobody drew for a while are let go (a rebuilt road leaves its old mesh).
    if (_frame % 120 != 0) return;
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        // With a check every 120 frames, a mesh goes 301 to 420 frames after its last use. One
        // last drawn in frame 100 survives the check at 360 (260 frames) and is freed at 480
        // (380). If it is drawn again later, Upload rebuilds it.
        if (_frame - it->second.lastUsed > 300) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            if (it->second.deltas) glDeleteBuffers(1, &it->second.deltas);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Textures are kept longer than meshes, since making one again means generating its image
        // on the CPU.
        if (_frame - it->second.lastUsed > 600) {
            glDeleteTextures(1, &it->second.id);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- passes

void GlRenderer::PointInstances(GLuint buffer, uint32_t first) {
    // Moves the instance attributes to the batch's first instance. GLES 3 has no draw call with a
    // base instance, so the start has to go into the pointers. They are recorded in the bound
    // vertex array, so the mesh's own must be bound first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    GLsizei s = sizeof(InstanceData);
    // A matrix attribute takes four slots, one per column. Column 2 lies 2 * 16 = 32 bytes into
    // the model matrix.
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(GlShaders::IModel0 + c, 4, GL_FLOAT, GL_FALSE, s,
                              (void*)(base + offsetof(InstanceData, model) + c * sizeof(Vec4)));
    glVertexAttribPointer(GlShaders::IWeights, 4, GL_FLOAT, GL_FALSE, s,
                          (void*)(base + offsetof(InstanceData, weights)));
    glVertexAttribPointer(GlShaders::IParams, 4, GL_FLOAT, GL_FALSE, s,
                          (void*)(base + offsetof(InstanceData, params)));
}

// Writes the frame's materials into one uniform buffer, slot i for material i. Instances of a
// batch then choose their material by index inside the bound page.
void GlRenderer::UploadMaterials(const FrameData& f) {
    constexpr int perPage = FrameData::MaterialsPerPage, vec4s = GlShaders::MaterialVec4s;
    // Rounded up, so one material more than a full page makes two pages.
    size_t pages = (f.materials.size() + perPage - 1) / perPage;
    // Padded to whole pages, and to one page at the least, because BindMaterialPage binds a full
    // page's range and the buffer has to cover it. Free slots stay zero.
    _materialData.assign(std::max<size_t>(pages, 1) * perPage * vec4s * 4, 0.0f);
    for (size_t i = 0; i < f.materials.size(); ++i) {
        if (!f.materials[i]) continue; // a slot left free before a page
        const Material& m = *f.materials[i];
        float* v = &_materialData[i * vec4s * 4];
        // Six groups of four floats in the order of the shader's Materials block. Fields added
        // here must be added there in the same place, with flags sent as 0 or 1.
        const float values[vec4s * 4] = {m.color.r,
                                         m.color.g,
                                         m.color.b,
                                         m.color.a,
                                         m.emission.r,
                                         m.emission.g,
                                         m.emission.b,
                                         m.emission.a,
                                         m.rimColor.r,
                                         m.rimColor.g,
                                         m.rimColor.b,
                                         m.rimStrength,
                                         m.specular,
                                         m.shininess,
                                         m.unlit ? 1.0f : 0.0f,
                                         m.shadowReceive > 0.5f ? 1.0f : 0.0f,
                                         m.HasTexture() ? 1.0f : 0.0f,
                                         m.transparent ? 1.0f : 0.0f,
                                         m.doubleSided ? 1.0f : 0.0f,
                                         0.0f,
                                         m.textureScale.x,
                                         m.textureScale.y,
                                         0.0f,
                                         0.0f};
        std::copy(std::begin(values), std::end(values), v);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, _materialBuffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(_materialData.size() * sizeof(float)),
                 _materialData.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    _materialPage = -1;
}

// Attaches one page of the palette to binding 0. GL requires the offset to be a multiple of the
// driver's uniform buffer alignment, so the size of a page has to respect that as well.
void GlRenderer::BindMaterialPage(int page) {
    if (page == _materialPage) return;
    // 16 is the size of a vec4 in bytes.
    constexpr GLsizeiptr pageBytes = FrameData::MaterialsPerPage * GlShaders::MaterialVec4s * 16;
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, _materialBuffer, page * pageBytes, pageBytes);
    _materialPage = page;
}

// Draws batches in the order given, changing state where two neighbours differ. With `shadow` set
// it binds no material, texture or program: the depth program and the culling chosen by ShadowPass
// stay as they are.
void GlRenderer::DrawBatches(const std::vector<DrawBatch>& batches,
                             const std::vector<InstanceData>& instances, GLuint instanceBuffer, bool shadow) {
    // Colours and surfaces come from the palette per instance; a draw changes only what it
    // cannot vary per instance: the texture and the sides drawn.
    uint64_t boundState = ~uint64_t(0);
    bool cullDisabled = false;
    if (!shadow) _boundMesh = nullptr; // another pass may have bound its own program
    for (const DrawBatch& b : batches) {
        // Called before the check for an empty batch, so the mesh is kept as recently used either
        // way.
        GpuMesh* g = Upload(*b.mesh);
        if (b.indexCount == 0) continue;
        if (!shadow) {
            // Outside the state check, because two batches with the same state can still have
            // their materials on different pages.
            BindMaterialPage(b.palettePage);
            if (b.state != boundState) {
                const Material& m = *b.material;
                // _meshVariant is chosen per pass by Render; the textured bit is added here
                // because it depends on the material.
                UseMeshProgram(_meshVariant | (m.HasTexture() ? MeshVariant(0, true, 0) : 0), _frameData);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, m.HasTexture() ? TextureFor(m) : _whiteTexture);
                if (m.doubleSided != cullDisabled) {
                    cullDisabled = m.doubleSided;
                    if (cullDisabled)
                        glDisable(GL_CULL_FACE);
                    else
                        glEnable(GL_CULL_FACE);
                }
                boundState = b.state;
            }
        }
        glBindVertexArray(g->vao);
        // Must follow the binding above, since the pointers are stored in that vertex array.
        PointInstances(instanceBuffer, b.firstInstance);
        // The offset into the index buffer is in bytes: a first index of 300 becomes 1200.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                                (void*)(uintptr_t)(b.firstIndex * sizeof(uint32_t)),
                                static_cast<GLsizei>(b.instanceCount));
        ++_stats.drawCalls;
        if (shadow) ++_stats.shadowDrawCalls;
        _stats.triangles += ShownTriangles(b, instances);
        if (!shadow) _stats.instances += static_cast<int>(b.instanceCount);
        if (!shadow && b.material->transparent) {
            ++_stats.transparentDrawCalls;
            _stats.transparentParts += static_cast<int>(b.instanceCount);
        }
    }
    // Later passes expect culling to be on, whatever the last batch used.
    if (cullDisabled) glEnable(GL_CULL_FACE);
}

// Draws the casters' depth as seen from the light. The caller has to bind its own framebuffer and
// viewport again afterwards.
void GlRenderer::ShadowPass(const FrameData& f) {
    // The same clamp as in Render, which compares its result with _shadowSize. If the two
    // differed, Render would ask for the map again in each frame.
    int size = std::clamp(QualitySettings::Current().shadowResolution, 256, 4096);
    if (size != _shadowSize) {
        if (!_shadowTexture) glGenTextures(1, &_shadowTexture);
        glBindTexture(GL_TEXTURE_2D, _shadowTexture);
        // Sixteen bits span the lit region's depth finely enough for the bias, in half the memory
        // a rasteriser on the CPU has to clear and fill.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a texture lookup return the result of a depth comparison, not the depth. GLES 3
        // also permits the linear filter on a depth texture only in this mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!_shadowFbo) glGenFramebuffers(1, &_shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
        // The framebuffer has depth alone, so colour writes and reads are turned off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        _shadowSize = size;
    }
    // Stored here and not once per frame: while the map is reused, surfaces must be looked up with
    // the matrix the map was drawn with.
    _lightViewProj = f.lightViewProj;

    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    ++_stats.shadowPasses;
    glEnable(GL_DEPTH_TEST);
    // Needed before the clear as well, because glClear leaves depth alone while depth writes are
    // off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE); // open shapes (a glass, a panel) still cast
    // Pushes the stored depth a little away from the light, more on slanted surfaces, so a lit
    // surface does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(_depth.id);
    glUniformMatrix4fv(_depth.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(_lightViewProj));
    glBindBuffer(GL_ARRAY_BUFFER, _shadowInstanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.shadowInstances.size() * sizeof(InstanceData)),
                 f.shadowInstances.data(), GL_STREAM_DRAW);
    DrawBatches(f.shadowCasters, f.shadowInstances, _shadowInstanceBuffer, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
}

// Draws the sky as one triangle without vertex buffers. It leaves depth writes off, so Render sets
// the depth state again after it.
void GlRenderer::SkyPass(const FrameData& f) {
    glUseProgram(_sky.id);
    Mat4 inv = glm::inverse(f.viewProjection);
    glUniformMatrix4fv(_sky.U("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    SetVec3(_sky, "uCameraPos", f.cameraPosition);
    SetVec3(_sky, "uTop", Vec3(f.settings.skyTop));
    SetVec3(_sky, "uHorizon", Vec3(f.settings.skyHorizon));
    SetVec3(_sky, "uBottom", Vec3(f.settings.skyBottom));
    glEnable(GL_DEPTH_TEST); // at the far plane: where the depth buffer is still clear
    // The cleared depth is the far plane itself, so a strict "less" would reject the sky
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    ++_stats.drawCalls;
    ++_stats.triangles;
}

// Turns the visible world texts into one list of triangles in world space and draws it in a single
// call.
void GlRenderer::TextPass(const FrameData& f) {
    if (f.texts.empty()) return;
    _textVerts.clear();
    // The inverse of the view matrix is the camera's placement in the world; its first two columns
    // are the camera's right and up.
    Mat4 camWorld = glm::inverse(f.view);
    Vec3 camRight = glm::normalize(Vec3(camWorld[0])), camUp = glm::normalize(Vec3(camWorld[1]));
    for (const TextMesh* t : f.texts) {
        const Font::Layout& layout = t->GetLayout();
        Vec2 off = t->AnchorOffset();
        const SceneObject& o = t->GetObject();
        Mat4 m = o.LocalToWorld();
        // A billboard keeps the object's position and scale but takes the camera's axes in place
        // of its rotation, so it faces the screen plane.
        if (t->billboard) {
            Vec3 s = o.LossyScale();
            m = Mat4(Vec4(camRight * s.x, 0), Vec4(camUp * s.y, 0),
                     Vec4(glm::cross(camRight, camUp) * s.z, 0), Vec4(o.Position(), 1));
        }
        // A floor above zero keeps the division below finite.
        float size = std::max(t->characterSize, 1e-4f);
        // Change of the glyph texture's 0..1 value per world unit. Multiplied by the size again in
        // the next line, it makes outlineWidth a fraction of the character size, so an outline
        // keeps its proportion as the text grows.
        float perUnit = Font::SdfPerPixel / 255.0f * Font::BakeSize / size;
        float outline = std::clamp(t->outlineWidth * size * perUnit, 0.0f, 0.45f);
        uint32_t color = PackColor(t->color), oc = PackColor(t->outlineColor);
        for (const Font::Quad& q : layout.quads) {
            Vec2 p0 = q.p0 + off, p1 = q.p1 + off;
            Vec2 corners[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
            Vec2 uvs[4] = {q.uv0, {q.uv1.x, q.uv0.y}, q.uv1, {q.uv0.x, q.uv1.y}};
            TextVertex v[4];
            for (int i = 0; i < 4; ++i) {
                Vec3 w = Vec3(m * Vec4(corners[i], 0, 1));
                v[i] = TextVertex{{w.x, w.y, w.z}, {uvs[i].x, uvs[i].y}, color, oc, outline};
            }
            // Two triangles out of the four corners, which run around the quad.
            for (int i : {0, 1, 2, 0, 2, 3})
                _textVerts.push_back(v[i]);
        }
    }
    if (_textVerts.empty()) return;
    // Comes after the layouts, so that glyphs added while they were made are sent too, and before
    // the glyph texture is bound, because it changes that binding.
    UploadAtlases();
    glUseProgram(_text.id);
    glUniformMatrix4fv(_text.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniform1i(_text.U("uGlyphs"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _glyphTexture);
    glBindVertexArray(_textVao);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_textVerts.size() * sizeof(TextVertex)),
                 _textVerts.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    // Text is hidden by what stands in front but writes no depth, so the empty parts of its quads
    // do not cut into what is drawn next.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: text at 0.5 over alpha 1
    // gives 0.5 + 1 * 0.5 = 1. The colour factors would give 0.75, and a window blended with what
    // lies behind it would show through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_textVerts.size()));
    glEnable(GL_CULL_FACE);
    ++_stats.drawCalls;
    _stats.triangles += static_cast<int>(_textVerts.size() / 3);
}

// Draws each system as instanced quads, without sorting them. For overlays `f` is _lastFrame, in
// which Render fills just the camera matrix, the camera position and the overlay list, so nothing
// else of `f` may be read here.
void GlRenderer::ParticlePass(const std::vector<const ParticleSystem*>& systems, const FrameData& f,
                              bool overlay) {
    if (systems.empty()) return;
    glUseProgram(_particle.id);
    glUniformMatrix4fv(_particle.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    SetVec3(_particle, "uCameraPos", f.cameraPosition);
    glBindVertexArray(_particleVao);
    if (overlay)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const ParticleSystem* ps : systems) {
        _particleData.clear();
        for (const auto& p : ps->Particles()) {
            // 0 at birth, 1 at the end. A lifetime of zero counts as ended, which makes the
            // particle fully transparent.
            float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
            Color c = p.color;
            // At 0.5 of its life the quotient is 2, clamped to 1; at 0.9 it is 0.1 / 0.25 = 0.4.
            c.a *= Clamp01((1 - life) / 0.25f); // fade over the last quarter of life
            Quat q = glm::angleAxis(p.spin * Deg2Rad, p.spinAxis);
            _particleData.push_back(ParticleInstance{
                {p.position.x, p.position.y, p.position.z, p.size}, PackColor(c), {q.x, q.y, q.z, q.w}});
        }
        if (_particleData.empty()) continue;
        // Local particles move with their object; the others are already in world space.
        Mat4 model = ps->localSpace ? ps->GetObject().LocalToWorld() : Mat4(1.0f);
        glUniformMatrix4fv(_particle.U("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glBindBuffer(GL_ARRAY_BUFFER, _particleInstances);
        // The buffer is refilled for each system. glBufferData gives it new storage, and draws
        // already issued keep reading the old.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(_particleData.size() * sizeof(ParticleInstance)),
                     _particleData.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(_particleData.size()));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<int>(_particleData.size() * 2);
    }
    glEnable(GL_CULL_FACE);
}

// Draws the 3D target into the window through the edge filter (scaling it when it is smaller).
// Every pixel is written, so the window needs no clear.
void GlRenderer::EdgeFilterPass(int width, int height) {
    // The window becomes the target while the 3D picture is read as a texture; reading a texture
    // that is also being drawn into is undefined.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(_edgeFilter.id);
    glUniform1i(_edgeFilter.U("uScene"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _scene.texture);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0); // the next frame draws into it
    glEnable(GL_CULL_FACE);
    ++_stats.drawCalls;
    ++_stats.postPasses;
    ++_stats.triangles;
}

// Builds the frame, draws the 3D world into the window or an offscreen target, and brings the
// latter to the window. Even without a camera or working world shaders it clears the target, so
// the interface gets a fresh background.
void GlRenderer::Render(Scene& scene, int width, int height) {
    // RenderUi adds to the same counters, so Render has to come first in a frame.
    _stats = {};
    ++_frame;
    Collect();
    // A minimised window may report 0, which would upset the size of targets and the aspect ratio.
    width = std::max(width, 1);
    height = std::max(height, 1);
    _builder.Build(scene, width, height, _frameData);
    const FrameData& f = _frameData;
    // The test on the left runs first, so a scene with nothing in 3D does not wait for the world's
    // programs.
    const bool world = (f.hasCamera || !f.shadowCasters.empty()) && FinishWorldPrograms();
    _stats.visibleRenderers = f.visibleRenderers;
    _stats.culledRenderers = f.culledRenderers;

    // Where the 3D pass draws: the window, or an offscreen target (render scale, multisampling,
    // the edge filter).
    const auto& level = QualitySettings::Current();
    float scale = std::clamp(level.renderScale, 0.25f, 1.0f);
    int samples = std::clamp(QualitySettings::AntiAliasing(), 0, 8);
    if (_windowSamples < 0) {
        GLint windowSamples = 0;
        // GL_SAMPLES describes the framebuffer that is bound, so the window's must be. The answer
        // is kept for the renderer's life.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_SAMPLES, &windowSamples);
        _windowSamples = std::max(0, static_cast<int>(windowSamples));
    }
    // A multisampled window takes the 3D pass straight (nothing can be blitted into it): its own
    // samples serve the levels that ask for anti-aliasing, and a level's render scale waits for a
    // window made without them (hosts make one when the level in force wants no anti-aliasing).
    if (_windowSamples > 0) {
        samples = 0;
        scale = 1.0f;
    }
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, static_cast<int>(maxSamples));
    }
    // The filter smooths the world's edges (none without a camera) and stands in for samples, so
    // never goes with them (the window's or a target's).
    bool filter =
        world && f.hasCamera && level.edgeFilter && samples == 0 && _windowSamples == 0 && _edgeFilter.id;
    // At scale 0.75 a width of 1280 becomes 960. The lower limit matters for tiny windows: 1 *
    // 0.25 would truncate to 0.
    int rw = std::max(1, static_cast<int>(width * scale)), rh = std::max(1, static_cast<int>(height * scale));
    // Ensure runs only when the window cannot be drawn into directly. If it fails, `offscreen` is
    // false and the frame goes into the window at full size, without scaling, samples or filter.
    bool offscreen = (rw != width || rh != height || samples > 0 || filter) &&
                     _scene.Ensure(rw, rh, samples, true, filter);
    // Comes after Ensure, which leaves the window bound when it rebuilds the target.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? _scene.fbo : 0);
    glViewport(0, 0, offscreen ? rw : width, offscreen ? rh : height);

    // The map is drawn again only when a caster, the lit region or the map's size changed.
    int mapSize = std::clamp(level.shadowResolution, 256, 4096);
    // The comparison of sizes also covers the first map, as _shadowSize starts at 0.
    if (world && f.light.shadows > 0 && !f.shadowCasters.empty() &&
        (!f.shadowReused || mapSize != _shadowSize)) {
        ShadowPass(f);
        // ShadowPass left its own framebuffer and viewport bound.
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? _scene.fbo : 0);
        glViewport(0, 0, offscreen ? rw : width, offscreen ? rh : height);
    }
    Color bg = f.settings.sky ? f.settings.skyHorizon : f.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // The clear skips depth while depth writes are off, which is how the last overlay particles
    // may have left them.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (world && f.hasCamera) {
        bool shadows = f.light.shadows > 0 && !f.shadowCasters.empty();
        // 0 is no fog, 1 linear, 2 the other modes; it fills the two fog bits of the variant.
        int fog = !f.settings.fog ? 0 : (f.settings.fogMode == RenderSettingsData::FogMode::Linear ? 1 : 2);
        // Shadows darken the sun's diffuse, which then stays per pixel.
        int lighting = static_cast<int>(level.lighting);
        // With shadows on, lighting levels above 1 are lowered to 1.
        _meshVariant = MeshVariant(shadows ? std::clamp(f.light.shadows, 1, 2) : 0, false, fog,
                                   shadows ? std::min(lighting, 1) : lighting);
        _boundMesh = nullptr;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? _shadowTexture : 0);
        // The passes below bind their textures without naming a unit and expect unit 0.
        glActiveTexture(GL_TEXTURE0);

        UploadMaterials(f);
        // Opaque and transparent batches index the same instance list, so one upload serves both.
        glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.instances.size() * sizeof(InstanceData)),
                     f.instances.data(), GL_STREAM_DRAW);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawBatches(f.opaque, f.instances, _instanceBuffer, false);
        // The sky goes behind what is drawn, shading only the pixels nothing covered.
        if (f.settings.sky) SkyPass(f);
        if (_flushAfterOpaque) glFlush();

        // Set again because SkyPass may have run. See-through parts are tested against the opaque
        // depth but write none, so one does not hide another behind it.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through parts take no shadows: faint on glass, and their pixels are drawn over
        // and over where a stack of glasses lines up.
        _meshVariant = MeshVariant(0, false, fog, lighting);
        DrawBatches(f.transparent, f.instances, _instanceBuffer, false);

        // Labels go after the glass: they sit on or in front of the gates' translucent panels.
        TextPass(f);

        ParticlePass(f.particles, f, false);
        glDepthMask(GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    if (offscreen && filter) {
        EdgeFilterPass(width, height);
    } else if (offscreen) {
        GLuint source = _scene.fbo;
        // GL cannot scale while it resolves samples: the two rectangles of such a blit must be
        // equal. A second target at the same size takes the resolved picture first, and the blit
        // to the window then scales it.
        if (samples > 0 && (rw != width || rh != height) && _resolve.Ensure(rw, rh, 0, false)) {
            // Multisampled pixels resolve at their own size before they are scaled.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolve.fbo);
            glBlitFramebuffer(0, 0, rw, rh, 0, 0, rw, rh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = _resolve.fbo;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // At equal size pixels are copied as they are; linear filtering is for real scaling.
        glBlitFramebuffer(0, 0, rw, rh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          (rw == width && rh == height) ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    // Only what the overlay particles need is copied. The list holds pointers to particle systems,
    // so those must outlive the RenderUi calls that follow, up to the next Render.
    _lastFrame.viewProjection = f.viewProjection;
    _lastFrame.cameraPosition = f.cameraPosition;
    _lastFrame.overlayParticles = f.overlayParticles;
    _haveLastFrame = world && f.hasCamera;
}

// Draws the interface straight into the window at full size, over what Render left there, and then
// the overlay particles.
void GlRenderer::RenderUi(const UiDrawList& list, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    BuildUiGeometry(list, _uiGeometry);
    // An empty interface skips just the drawing; the overlay particles and the start of the
    // world's programs below still have their turn.
    if (!_uiGeometry.indices.empty()) {
        UploadAtlases();
        glUseProgram(_ui.id);
        glUniform2f(_ui.U("uScreen"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(_ui.U("uSprites"), 0);
        glUniform1i(_ui.U("uGlyphs"), 1);
        glActiveTexture(GL_TEXTURE0);
        // The sprite texture has no storage before its first upload, so the white one stands in.
        glBindTexture(GL_TEXTURE_2D, _spriteVersion ? _spriteTexture : _whiteTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, _glyphTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(_uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_uiGeometry.vertices.size() * sizeof(UiVertex)),
                     _uiGeometry.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(_uiGeometry.indices.size() * sizeof(uint32_t)),
                     _uiGeometry.indices.data(), GL_STREAM_DRAW);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const UiBatch& b : _uiGeometry.batches) {
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // The scissor takes whole pixels counted from the window's lower left, so the clip
                // rectangle must already be given that way. An x of 10.6 with width 20.2 becomes
                // 10 and 21.
                glScissor(static_cast<GLint>(std::floor(b.clip.x)), static_cast<GLint>(std::floor(b.clip.y)),
                          static_cast<GLsizei>(std::ceil(b.clip.width)),
                          static_cast<GLsizei>(std::ceil(b.clip.height)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                           (void*)(uintptr_t)(b.firstIndex * sizeof(uint32_t)));
            ++_stats.drawCalls;
            ++_stats.uiDrawCalls;
            _stats.triangles += static_cast<int>(b.indexCount / 3);
        }
        // The scissor also limits glClear, so leaving it on would clear only part of the next
        // frame.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }
    if (_haveLastFrame) ParticlePass(_lastFrame.overlayParticles, _lastFrame, true);
    glBindVertexArray(0);
    // Issued at the end of the first interface frame, unless a Render has needed them before.
    if (!_worldStarted) StartWorldPrograms();
}

} // namespace

// Starts the interface's program ahead of the renderer, so the driver can work while the host does
// other things. Call it with the context that CreateGlRenderer will use; Initialize then takes the
// program from the list. While entries are waiting, a second call does nothing.
void StartGlPrograms() {
    auto& started = StartedPrograms();
    if (!started.empty()) return;
    started.emplace_back("ui", StartUiProgram());
    glFlush(); // sends it to the driver now, not with the first frame's commands
}

// Returns null when there is no context or the interface's shaders do not run, which leaves the
// choice of another renderer to the caller.
std::unique_ptr<Renderer> CreateGlRenderer() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // GL returns no version string when no context is current, so this tests for one before other
    // calls are made.
    if (!version) {
        Log::Error("GL renderer: no current GL context");
        return nullptr;
    }
    auto r = std::make_unique<GlRenderer>();
    if (!r->Initialize()) {
        Log::Error(std::string("GL renderer: the context (") + version + ") cannot run the shaders");
        return nullptr;
    }
    Log::Info(std::string("GL renderer on ") + version + " / " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return r;
}

// Copies the window's pixels as RGBA, top row first. Call it after drawing and before the buffers
// are swapped, since their content is not guaranteed afterwards. On failure `rgba` is left as it
// was. The window stays bound for reading.
bool ReadFramebuffer(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    // Widened before multiplying, so a large picture does not overflow int.
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL keeps error flags until they are read, so one left by an earlier call makes this return
    // false too.
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(width) * 4;
    // Copies rows in reverse order: with a height of 3, output row 0 comes from raw row 2 and
    // output row 2 from raw row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<size_t>(height - 1 - y) * row], row,
                    &rgba[static_cast<size_t>(y) * row]);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // screenshots are opaque
    return true;
}

} // namespace Engine
