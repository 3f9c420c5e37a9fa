// The reference program for the web start-up measurement: the least a WebGL 2 program built with
// the same Emscripten does before its first frame. One window through GLFW, one shader program,
// one lit cube turning, drawn from emscripten_set_main_loop. After its first frame it calls the
// page's Module.onFirstFrame, as the game does, so web/bench/measure.mjs reads both the same way.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// clang-format off
EM_JS(void, minimal_page_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 projection;
out vec3 worldNormal;
void main() {
  worldNormal = mat3(model) * normal;
  gl_Position = projection * model * vec4(position, 1.0);
}
)";

// The normal is renormalised because interpolation can shorten it, and GLSL ES gives fragment
// shaders no default float precision, hence the precision line. Brightness runs from 0.25 for a
// face turned away from the light to 1.0 for one facing it squarely, so an unlit face still shows
// as (0.25, 0.155, 0.05).
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec3 worldNormal;
out vec4 colour;
void main() {
  vec3 toLight = normalize(vec3(0.4, 0.8, 0.6));
  float lit = 0.25 + 0.75 * max(dot(normalize(worldNormal), toLight), 0.0);
  colour = vec4(vec3(1.0, 0.62, 0.2) * lit, 1.0);
}
)";

// State that main fills in and Frame reads on each call. A uniform location of -1 is one GL
// silently ignores; width and height are refreshed every frame.
struct App {
    GLFWwindow* window = nullptr;
    GLuint program = 0;
    GLint modelAt = -1;
    GLint projectionAt = -1;
    int width = 1;
    int height = 1;
    int frames = 0;
};

// Global because the main loop callback takes no arguments and keeps running after main has
// returned.
App app;

// The null length array tells GL that the text is null-terminated. On failure the log goes to
// stderr, cut to fit 512 bytes with its terminator.
GLuint Compile(GLenum type, const char* text) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
    }
    return shader;
}

// Six faces of four corners each, every corner with its face's normal.
void MakeCube() {
    float vertices[24 * 6];
    unsigned short indices[36];
    float* v = vertices;
    for (int face = 0; face < 6; ++face) {
        int axis = face / 2;
        float side = face % 2 == 0 ? 1.0f : -1.0f;
        // Taking the next two axes cyclically keeps u cross w pointing along +axis: for axis 0
        // they are y and z, for axis 1 z and x.
        int u = (axis + 1) % 3;
        int w = (axis + 2) % 3;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            float p[3] = {};
            float n[3] = {};
            p[axis] = side;
            // Multiplying by side mirrors the corner order on negative faces, so each face winds
            // counter-clockwise seen from outside. Without it, GL_CULL_FACE would drop the outer
            // side of three faces.
            p[u] = c[0] * side;
            p[w] = c[1];
            n[axis] = side;
            for (float x : p)
                *v++ = 0.5f * x;
            for (float x : n)
                *v++ = x;
        }
        const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
        // Two triangles share the diagonal from corner 0 to corner 2. Face 2 starts at vertex 8
        // and gives 8, 9, 10, 8, 10, 11; the highest index is 23.
        for (int i = 0; i < 6; ++i)
            indices[face * 6 + i] = static_cast<unsigned short>(face * 4 + quad[i]);
    }
    // The vertex array must be bound first, since it records the index buffer binding and the
    // attribute layout. It stays bound, so Frame draws without binding anything. glBufferData
    // copies the local arrays, which may then go out of scope.
    GLuint vao = 0;
    GLuint buffers[2] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each vertex is six floats, 24 bytes: position at offset 0, normal at offset 12. Locations 0
    // and 1 match the layout qualifiers in kVertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
}

// Column-major: a turn about y then x, pushed back from the camera.
void Model(float t, float* m) {
    float cy = std::cos(t), sy = std::sin(t);
    float cx = std::cos(0.6f * t), sx = std::sin(0.6f * t);
    // Each group of four is a column, the last being the move to z = -3. The rest is pure
    // rotation, which is why the vertex shader can turn normals with mat3(model).
    const float r[16] = {cy, sx * sy, -cx * sy, 0, 0, cx, sx, 0, sy, -sx * cy, cx * cy, 0, 0, 0, -3, 1};
    std::copy(r, r + 16, m);
}

// The vertical field of view is 0.9 radians, so f is about 2.07; an aspect of 2 halves the x scale
// to about 1.035. Depth maps z = -0.1 to -1 and z = -20 to 1, and the -1 in the third column puts
// -z into w for the perspective divide.
void Perspective(float aspect, float* m) {
    const float f = 1.0f / std::tan(0.5f * 0.9f), nearZ = 0.1f, farZ = 20.0f;
    const float p[16] = {f / aspect,
                         0,
                         0,
                         0,
                         0,
                         f,
                         0,
                         0,
                         0,
                         0,
                         (farZ + nearZ) / (nearZ - farZ),
                         -1,
                         0,
                         0,
                         2 * farZ * nearZ / (nearZ - farZ),
                         0};
    std::copy(p, p + 16, m);
}

// Relies on main having left the program in use and the cube's vertex array bound. There is no
// buffer swap: the browser presents the canvas once the callback returns.
void Frame() {
    glfwGetFramebufferSize(app.window, &app.width, &app.height);
    glViewport(0, 0, app.width, app.height);
    glClearColor(0.36f, 0.78f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float model[16];
    float projection[16];
    // Milliseconds become seconds in double before narrowing to float. The angle follows the
    // clock, so the turning speed doesn't depend on the frame rate.
    Model(static_cast<float>(emscripten_get_now() / 1000.0), model);
    // A height of 0 is raised to 1 to avoid dividing by zero.
    Perspective(static_cast<float>(app.width) / static_cast<float>(std::max(1, app.height)), projection);
    glUniformMatrix4fv(app.modelAt, 1, GL_FALSE, model);
    glUniformMatrix4fv(app.projectionAt, 1, GL_FALSE, projection);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    // Fires once, after the first frame's draw call has been issued.
    if (++app.frames == 1) minimal_page_first_frame();
}

} // namespace

int main() {
    if (!glfwInit()) return 1;
    double cssWidth = 0;
    double cssHeight = 0;
    // Measured before the window is created, because creating it resizes the canvas; the same
    // values are put back afterwards. An 800 by 600 canvas at ratio 2 gets a 1600 by 1200 window.
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    double ratio = emscripten_get_device_pixel_ratio();
    // Hints only affect windows created after them. The shaders need ES 3.0, and the depth test
    // needs the depth bits.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    app.window =
        glfwCreateWindow(std::max(1, static_cast<int>(cssWidth * ratio)),
                         std::max(1, static_cast<int>(cssHeight * ratio)), "minimal", nullptr, nullptr);
    if (!app.window) return 1;
    glfwMakeContextCurrent(app.window);
    // The window's size is in device pixels; the canvas keeps the page's CSS size.
    emscripten_set_element_css_size("#canvas", cssWidth, cssHeight);

    app.program = glCreateProgram();
    glAttachShader(app.program, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(app.program, Compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(app.program);
    glUseProgram(app.program);
    // Uniform locations exist only once the program has linked.
    app.modelAt = glGetUniformLocation(app.program, "model");
    app.projectionAt = glGetUniformLocation(app.program, "projection");
    MakeCube();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);

    // A rate of 0 runs Frame from requestAnimationFrame. The final 0 makes this call return at
    // once, so all setup has to come before it, and main's return doesn't stop the loop.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
