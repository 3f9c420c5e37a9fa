// GlShaders: the GLSL ES 3.00 sources of the GL backend (they also run on WebGL2).
#pragma once

#include <cstddef>

namespace Engine::GlShaders {

// A source kept readable here that goes into the program without its comments, indentation and
// empty lines, made at compile time: they are a good part of the text the web download carries.
// What is cut leaves zeros at the end, which compress to nothing.
template <size_t N>
struct Glsl {
    // One byte per character of the literal, including its closing zero, so the stripped text fits
    // whatever is cut.
    char text[N] = {};
    // Taking the literal by reference to an array lets N be deduced from it, so a source is
    // declared simply as `Glsl Name = R"(...)"`. An example of the whole pass: two spaces, `a; //
    // b` and two newlines come out as `a;` and one newline. Only `//` comments and spaces are
    // handled; a block comment or a tab would be copied through.
    consteval Glsl(const char (&source)[N]) {
        // Length of the text kept so far and the next index to write. It can't pass the read
        // index, so it stays at N - 1 or less and a terminating zero remains.
        size_t out = 0;
        bool indent = true; // among a line's leading spaces
        // Stops before the literal's closing zero, which also keeps the look-ahead at `source[i +
        // 1]` inside the array.
        for (size_t i = 0; i + 1 < N; ++i) {
            if (source[i] == '/' && source[i + 1] == '/') {
                // Halts on the character before the newline, so the loop's own step lands on the
                // newline and it is handled below like any other. The newline must survive:
                // preprocessor lines such as `#if` end there, and joining them to the next line
                // would change the program. The `i + 2 < N` bound covers a comment that ends the
                // source without a newline.
                while (i + 2 < N && source[i + 1] != '\n')
                    ++i;
                // `indent` is left as it was, so a line holding just a comment still counts as
                // empty when its newline arrives.
                continue;
            }
            // Spaces after the first other character of a line are kept, since they separate
            // tokens.
            if (indent && source[i] == ' ') continue;
            indent = source[i] == '\n';
            if (indent) { // no spaces at a line's end, no empty lines
                // These may be spaces that stood before a comment just cut, which is why trimming
                // waits until the newline.
                while (out > 0 && text[out - 1] == ' ')
                    --out;
                // A newline at the very start is not dropped, as there is nothing before it.
                // Sources that carry their own `#version` therefore begin right after the opening
                // parenthesis, because GLSL ES 3.00 wants that directive on the first line.
                if (out > 0 && text[out - 1] == '\n') continue;
            }
            text[out++] = source[i];
        }
        // The array starts zeroed, but trimming steps `out` back over spaces already written, and
        // those would otherwise be left behind the end of the text.
        for (size_t k = out; k < N; ++k)
            text[k] = 0;
    }
    // Gives a zero-terminated string that points into this object, so it is valid as long as the
    // object is; the sources below are namespace constants and live for the whole program.
    operator const char*() const { return text; }
};

// Attribute locations shared by the mesh programs.
enum MeshAttrib {
    // These numbers must match the `layout(location = ...)` lines in MeshVertex and DepthVertex,
    // which spell them out as literals. The text, particle and interface programs number their own
    // attributes from 0 and don't use this enum.
    APosition = 0,
    ANormal = 1,
    AUv = 2,
    AColor = 3,
    // Each delta is scaled by the matching component of IWeights and added to the position before
    // the model matrix. Normals are not changed by them.
    ADelta0 = 4, // four blend-shape deltas: 4..7
    // The shaders rebuild the matrix as `mat4(iModel0, iModel1, iModel2, iModel3)`, so location 8
    // is the first column and 11 the translation.
    IModel0 = 8, // instance matrix columns: 8..11
    IWeights = 12,
    // The hidden parts travel as a bit mask stored in a float: 5 hides parts 0 and 2. A 32-bit
    // float holds whole numbers exactly up to 2^24, which fits the shaders' test of parts 0 to 23;
    // a part numbered 24 or higher can't be hidden this way.
    IParams = 13, // the palette slot, receives shadows, hidden parts, own part
    // Used twice in MeshVertex: to pick the vertex's material relative to the instance's own part,
    // and to test the hidden mask.
    APart = 14,   // the vertex's sub-mesh
};

// The frame's material palette: a uniform block of MaterialsPerPage materials, MaterialVec4s
// vec4 each (see GlRenderer's WriteMaterial for their meaning).
inline constexpr int MaterialVec4s = 6;

// The mesh programs come in variants, so a fragment computes only what the frame uses (a CPU
// rasteriser such as llvmpipe runs every side of a branch): the text below follows a "#version"
// line, the defines SHADOWS (0 none, 1 hard, 2 soft), TEXTURED (0, 1), FOG (0 none, 1 linear,
// 2 exponential) and VERTEX_LIGHT (0 all light per pixel, 1 specular and rim per vertex, 2 all
// of it per vertex, never with shadows), and MeshLighting.
inline constexpr Glsl MeshLighting = R"(precision highp float;
uniform vec3 uLightDir; // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;

// What multiplies a surface's colour at unit normal n: ambient from the sky and the ground, and
// the sun's diffuse with a soft wrap (which keeps the dark side from going flat grey), dimmed by
// `shadow`.
vec3 LitColor(vec3 n, float shadow) {
    float diffuse = clamp(dot(n, uLightDir) * 0.8 + 0.2, 0.0, 1.0) * shadow;
    return mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uLightColor * diffuse;
}

// The light seen along unit vector v, before shadows: the specular, and the rim's colour with
// its strength in .w.
void Glints(vec3 n, vec3 v, vec4 rimColor, vec2 specular, out vec3 glint, out vec4 rim) {
    float r = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * rimColor.w;
    vec3 h = normalize(uLightDir + v);
    glint = uLightColor * pow(max(dot(n, h), 0.0), specular.y) * specular.x;
    rim = vec4(rimColor.rgb * r, r);
}

// What the glints add to a surface's colour in `shadow`.
vec3 Added(vec3 glint, vec4 rim, float shadow) {
    return glint * shadow + rim.rgb * mix(0.6, 1.0, shadow);
}
)";

// Must follow MeshLighting in the assembled source, as it calls LitColor and Glints and reads
// uCameraPos. The material is the instance's slot moved by the vertex's part relative to the own
// part: slot 10, own part 2 and vertex part 3 give material 11, which starts at vec4 66. The
// result must stay below the block's 128 materials, and the literal 6 must equal MaterialVec4s.
// The sign on the normal matters for mirrored models: with scale (-1, 1, 1) the normal +X becomes
// -X while +Y stays +Y.
inline constexpr Glsl MeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aDelta0;
layout(location = 5) in vec3 aDelta1;
layout(location = 6) in vec3 aDelta2;
layout(location = 7) in vec3 aDelta3;
layout(location = 8) in vec4 iModel0;
layout(location = 9) in vec4 iModel1;
layout(location = 10) in vec4 iModel2;
layout(location = 11) in vec4 iModel3;
layout(location = 12) in vec4 iWeights;
layout(location = 13) in vec4 iParams;
layout(location = 14) in float aPart;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#if TEXTURED
out vec2 vUv;
#endif
#if SHADOWS > 0
out vec4 vShadow;
#endif
layout(std140) uniform Materials {
    // Per material: colour; emission; rim colour and strength; specular, shininess, unlit,
    // receives shadows; textured, see-through, double-sided; texture scale.
    vec4 uMaterials[128 * 6];
};
// The instance's material, read once per vertex rather than per pixel.
flat out vec4 vEmission; // rgb, unlit
flat out vec4 vRim;      // rgb, strength
flat out vec4 vSurface;  // specular, shininess, receives shadows, textured
flat out vec4 vSurface2; // see-through, double-sided, texture scale
#if VERTEX_LIGHT > 0
out vec3 vGlint;
out vec4 vRimLight;
#endif
#if VERTEX_LIGHT == 2
out vec3 vLit;
#endif
void main() {
    vec3 p = aPosition + aDelta0 * iWeights.x + aDelta1 * iWeights.y + aDelta2 * iWeights.z + aDelta3 * iWeights.w;
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(p, 1.0);
    // The inverse transpose up to a factor (the cofactor matrix), signed so a mirrored model
    // keeps its normals outward: three cross products instead of an inverse per vertex.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 normal = cofactor * aNormal * sign(dot(m[0], cofactor[0]));
    vNormal = normal;
    int part = int(aPart + 0.5);
    int at = int(iParams.x + aPart - iParams.w + 0.5) * 6;
    vec4 surface = uMaterials[at + 3];
    vec4 flags = uMaterials[at + 4];
    vEmission = vec4(uMaterials[at + 1].rgb, surface.z);
    vec4 rim = uMaterials[at + 2];
    vRim = rim;
    vSurface = vec4(surface.xy, surface.w * iParams.y, flags.x);
    vSurface2 = vec4(flags.yz, uMaterials[at + 5].xy);
    vWorld = world.xyz;
    vColor = aColor * uMaterials[at];
#if TEXTURED
    vUv = aUv;
#endif
#if SHADOWS > 0
    vShadow = uLightViewProj * world;
#endif
#if VERTEX_LIGHT > 0
    vec3 n = normalize(normal);
    vec3 v = normalize(uCameraPos - world.xyz);
    // The side the camera sees of a double-sided surface, as a fragment would know by its facing.
    if (flags.z > 0.5 && dot(n, v) < 0.0) n = -n;
    Glints(n, v, rim, surface.xy, vGlint, vRimLight);
#endif
#if VERTEX_LIGHT == 2
    vLit = LitColor(n, 1.0);
#endif
    gl_Position = uViewProj * world;
    // A part another draw shows: every corner of its triangles lands on one point off screen.
    if (part < 24 && ((int(iParams.z + 0.5) >> part) & 1) != 0) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
)";

// Needs MeshLighting before it, also for the default float precision, and the same defines as its
// vertex stage, since they decide which inputs exist. ShadowAt reads vSurface, which is not
// declared when VERTEX_LIGHT is 2. The normal is flipped for back faces first because both shadow
// bias and light depend on it. The bias grows from 1 to 4 times uShadow.w as the surface turns
// edge-on to the light. Shadows reach full strength a twelfth of the map in from its border. Soft
// shadows cost 36 depth reads, hard ones a single read. Unlit surfaces skip the light but still
// get emission and fog.
inline constexpr Glsl MeshFragment = R"(precision highp sampler2DShadow;
in vec3 vWorld;
in vec4 vColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if SHADOWS > 0
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadow;    // unused, strength, texel, bias
#endif
flat in vec4 vEmission;
flat in vec4 vSurface2;
#if VERTEX_LIGHT > 0
in vec3 vGlint;
in vec4 vRimLight;
#else
flat in vec4 vRim;
#endif
#if VERTEX_LIGHT == 2
in vec3 vLit;
#else
in vec3 vNormal;
flat in vec4 vSurface;
#endif
out vec4 fragColor;
#if FOG > 0
uniform vec4 uFog;       // start, end, density
uniform vec3 uFogColor;
#endif

#if SHADOWS == 2
// Four depth tests blended by the position between texel centres: a clean edge one texel wide
// instead of the map's stair steps, whatever filtering the device gives depth textures.
float ShadowTap(vec2 uv, float ref, float texel) {
    vec2 t = uv / texel - 0.5;
    vec2 f = fract(t);
    vec2 c = (floor(t) + 0.5) * texel;
    float a = texture(uShadowMap, vec3(c, ref));
    float b = texture(uShadowMap, vec3(c + vec2(texel, 0.0), ref));
    float d = texture(uShadowMap, vec3(c + vec2(0.0, texel), ref));
    float e = texture(uShadowMap, vec3(c + vec2(texel), ref));
    return mix(mix(a, b, f.x), mix(d, e, f.x), f.y);
}
#endif

#if SHADOWS > 0
// Written without early returns: a rasteriser on the CPU runs every side of a branch anyway.
float ShadowAt(vec3 n) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    float slope = 1.0 - clamp(dot(n, uLightDir), 0.0, 1.0);
    float ref = p.z - uShadow.w * (1.0 + 3.0 * slope);
    float texel = uShadow.z;
#if SHADOWS == 1
    // Hard: one filtered depth test (four texels compared and blended where the device filters
    // depth textures, as GL ES 3 devices and WebGL 2 do).
    float lit = texture(uShadowMap, vec3(p.xy, ref));
#else
    // Soft: a 3x3 spread of smooth taps, a penumbra a few texels wide.
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += ShadowTap(p.xy + vec2(float(x), float(y)) * texel * 1.5, ref, texel);
    lit /= 9.0;
#endif
    // Fade out towards the edge of the shadowed region so the far track has no hard cut-off;
    // nothing beyond the map's far side is shadowed.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float inside = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0) * step(p.z, 0.9999);
    return mix(1.0, lit, inside * uShadow.y * step(0.5, vSurface.z));
}
#endif

void main() {
    vec4 base = vColor;
#if TEXTURED
    base *= texture(uTexture, vUv * vSurface2.zw);
#endif
    float shadow = 1.0;
#if VERTEX_LIGHT == 2
    vec3 lit = vLit;
#else
    vec3 n = normalize(vNormal);
    if (vSurface2.y > 0.5 && !gl_FrontFacing) n = -n;
#if SHADOWS > 0
    shadow = ShadowAt(n);
#endif
    vec3 lit = LitColor(n, shadow);
#endif
#if VERTEX_LIGHT > 0
    vec3 glint = vGlint;
    vec4 rim = vRimLight;
#else
    vec3 glint;
    vec4 rim;
    Glints(n, normalize(uCameraPos - vWorld), vRim, vSurface.xy, glint, rim);
#endif
    vec3 color = (vEmission.w > 0.5 ? base.rgb : base.rgb * lit + Added(glint, rim, shadow)) + vEmission.rgb;
    float alpha = base.a;
    if (vSurface2.x > 0.5) alpha = clamp(alpha + rim.a * 0.5, 0.0, 1.0);
#if FOG > 0
    float d = length(vWorld - uCameraPos);
#if FOG == 1
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
#else
    float f = 1.0 - exp(-uFog.z * d);
#endif
    color = mix(color, uFogColor, f);
#endif
    fragColor = vec4(color, alpha);
}
)";

// Repeats MeshVertex's blend shapes, instance matrix and hidden-part test, so a change to one
// belongs in both, or shadows stop matching the shapes that cast them. For the lookup to line up,
// uViewProj must here hold the matrix that MeshVertex receives as uLightViewProj. A hidden part's
// corners all land on x = 2 with w = 1, outside the clip volume, so its triangles produce no
// fragments.
inline constexpr Glsl DepthVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec3 aDelta0;
layout(location = 5) in vec3 aDelta1;
layout(location = 6) in vec3 aDelta2;
layout(location = 7) in vec3 aDelta3;
layout(location = 8) in vec4 iModel0;
layout(location = 9) in vec4 iModel1;
layout(location = 10) in vec4 iModel2;
layout(location = 11) in vec4 iModel3;
layout(location = 12) in vec4 iWeights;
layout(location = 13) in vec4 iParams;
layout(location = 14) in float aPart;
uniform mat4 uViewProj;
void main() {
    vec3 p = aPosition + aDelta0 * iWeights.x + aDelta1 * iWeights.y + aDelta2 * iWeights.z + aDelta3 * iWeights.w;
    gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(p, 1.0));
    int part = int(aPart + 0.5);
    if (part < 24 && ((int(iParams.z + 0.5) >> part) & 1) != 0) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
)";

// The pass is run for the depth that rasterisation writes by itself; the colour is a constant and
// depends on no input.
inline constexpr Glsl DepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Draws one triangle that covers the screen, from gl_VertexID alone and without vertex attributes:
// vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3). Its depth is exactly 1, so if depth
// testing is on against a buffer cleared to 1, it passes with GL_LEQUAL but not with GL_LESS.
inline constexpr Glsl SkyVertex = R"(#version 300 es
precision highp float;
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0); // on the far plane, behind everything
}
)";

// Unprojects the pixel's point on the far plane and takes the direction to it from the camera, so
// the gradient follows the view as it turns. Only the direction's height counts: uTop is reached
// at 0.45 and uBottom at about -0.33. Halfway up, at 0.225, the mix is 0.5^0.75, about 59% uTop.
// Both sides give uHorizon at height 0, so no seam shows.
inline constexpr Glsl SkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(uHorizon, uTop, pow(clamp(t / 0.45, 0.0, 1.0), 0.75))
                      : mix(uHorizon, uBottom, clamp(-t * 3.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Glyph quads in world space (text meshes) and in pixels (UI) share the distance-field logic.
inline constexpr Glsl TextVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in float aOutlineWidth;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out float vOutlineWidth;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vOutlineWidth = aOutlineWidth;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The glyph texture holds a distance that grows towards the inside, with the outline of the letter
// at 128/255. fwidth makes the soft edge about a pixel wide at any scale, and the 0.002 floor
// keeps smoothstep's two bounds apart. The outline width is in the same distance units: at 0.2 the
// outer edge moves from 0.502 to 0.302, so a sample of 0.4 lies in the outline. UiFragment repeats
// this logic for its glyphs, so the two should be changed together.
inline constexpr Glsl TextFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in float vOutlineWidth;
out vec4 fragColor;
uniform sampler2D uGlyphs;
void main() {
    float d = texture(uGlyphs, vUv).r;
    float w = max(fwidth(d) * 0.7, 0.002);
    float edge = 128.0 / 255.0;
    float fill = smoothstep(edge - w, edge + w, d);
    float outer = smoothstep(edge - vOutlineWidth - w, edge - vOutlineWidth + w, d);
    vec4 c = mix(vOutline, vColor, fill);
    float a = vOutlineWidth > 0.0 ? outer * mix(vOutline.a, vColor.a, fill) : fill * vColor.a;
    if (a < 0.004) discard;
    fragColor = vec4(c.rgb, a);
}
)";

// uModel moves only the centre of a piece; its size and orientation come from the instance, so a
// scaled or turned model leaves the pieces themselves as they are. Rotate expects a unit
// quaternion with its scalar in w; another length would also distort the quad. Brightness runs
// from 0.65 edge-on to 1.1 facing the camera, and abs makes both sides of a piece look the same.
inline constexpr Glsl ParticleVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iRotation;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uCameraPos;
out vec4 vColor;
vec3 Rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    vec3 offset = Rotate(iRotation, vec3(aCorner * vec2(1.0, 0.6), 0.0)) * iPositionSize.w;
    vec3 world = (uModel * vec4(iPositionSize.xyz, 1.0)).xyz + offset;
    vec3 normal = Rotate(iRotation, vec3(0.0, 0.0, 1.0));
    // Paper catches the light as it turns.
    float facing = abs(dot(normal, normalize(uCameraPos - world)));
    vColor = vec4(iColor.rgb * (0.65 + 0.45 * facing), iColor.a);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// No fog, light or discard happens here: the colour from the vertex stage goes out as it is, and
// its alpha has an effect only through the blend state.
inline constexpr Glsl ParticleFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Positions are pixels with y growing upwards from the bottom: on an 800 by 600 screen, (400, 150)
// becomes (0, -0.5). Depth is the same for everything, so what covers what follows from draw
// order. The mode and its settings come with each vertex, so one draw can mix boxes, sprites and
// glyphs; the corners of a quad must carry equal aParams and aExtra, as both are interpolated.
inline constexpr Glsl UiVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aColor2;
layout(location = 5) in vec4 aParams;
layout(location = 6) in vec4 aExtra;
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
out vec4 vColor2;
out vec4 vParams;
out vec4 vExtra;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vColor2 = aColor2;
    vParams = aParams;
    vExtra = aExtra;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vParams.x picks the mode and changes what the other inputs mean. In mode 0 vLocal is measured
// from the box's centre, in the units of the half size in vParams.yz; in mode 1 it runs from 0 to
// 1 across the sprite. RoundedBox is negative inside: with half size (50, 20) and radius 10, the
// point (50, 0) gives 0, which is half opacity. Radial code 6 means top and clockwise, so a fill
// of 0.25 keeps the angles from 90 down to 0 degrees. The shine's centre travels from -width to 1
// + width, so it starts and ends off the sprite.
inline constexpr Glsl UiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
in vec4 vColor2;
in vec4 vParams;
in vec4 vExtra;
out vec4 fragColor;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;

float RoundedBox(vec2 p, vec2 h, float r) {
    vec2 q = abs(p) - h + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    int mode = int(vParams.x + 0.5);
    vec4 c;
    if (mode == 0) {
        float s = max(vExtra.x, 1.0);
        float d = RoundedBox(vLocal, vParams.yz, vParams.w);
        c = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-s * 0.5, s * 0.5, d)));
    } else if (mode == 1) {
        c = texture(uSprites, vUv) * vColor;
        if (vParams.y > 0.5) {
            // Radial fill: origin 0 bottom, 1 right, 2 top, 3 left; +4 clockwise.
            float code = vParams.w;
            bool clockwise = code >= 3.5;
            float origin = mod(code, 4.0);
            float start = origin < 0.5 ? -90.0 : (origin < 1.5 ? 0.0 : (origin < 2.5 ? 90.0 : 180.0));
            vec2 d = vLocal - 0.5;
            float a = degrees(atan(d.y, d.x));
            float rel = clockwise ? start - a : a - start;
            rel = mod(rel + 720.0, 360.0);
            if (rel > vParams.z * 360.0) discard;
        }
        if (vExtra.w > 0.5) {
            float width = max(vExtra.y, 0.001);
            float pos = (vLocal.x + vLocal.y) * 0.5;
            float centre = mix(-width, 1.0 + width, vExtra.x);
            float shine = (1.0 - smoothstep(0.0, width, abs(pos - centre))) * vExtra.z;
            c.rgb += vColor2.rgb * vColor2.a * shine;
        }
    } else {
        float d = texture(uGlyphs, vUv).r;
        float w = max(fwidth(d) * 0.7, 0.002);
        float edge = 128.0 / 255.0;
        float fill = smoothstep(edge - w, edge + w, d);
        float o = vParams.y;
        float outer = smoothstep(edge - o - w, edge - o + w, d);
        vec4 col = mix(vColor2, vColor, fill);
        float a = o > 0.0 ? outer * mix(vColor2.a, vColor.a, fill) : fill * vColor.a;
        c = vec4(col.rgb, a);
    }
    if (c.a < 0.002) discard;
    fragColor = c;
}
)";

// The edge filter over the finished 3D picture: a luma edge blend on the pixel and its four
// neighbours. Where brightness changes sharply, the pixel is blended with the neighbours along
// the edge (left and right on a row edge, above and below on a column edge), which softens the
// stair steps and leaves the edge itself where it was; a one-pixel line keeps its colour, as its
// neighbours along it share it. Flat areas and soft shading come out as they were. Five plain
// reads and no branch: on a CPU rasteriser a filtered read costs about three plain ones and both
// sides of a branch are run, so this is a fraction of what a wider search along the edge costs.
inline constexpr Glsl EdgeFilterVertex = R"(#version 300 es
precision highp float;
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Reads with texelFetch, so the sampler's filter has no influence, and clamps neighbours at the
// border to the picture's own pixels. Below a luma range of 0.04 the pixel passes unchanged; from
// 0.12 on it is blended half and half. On a straight row edge with m, s, e and w at 0 and n at 1,
// the blend uses e and w and the pixel stays 0. At a stair step, where e is 1 as well, both edge
// measures are 1, the neighbours average 0.5 and the pixel becomes about 0.25.
inline constexpr Glsl EdgeFilterFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    // The picture's own pixel under this one (it may be smaller than the window).
    ivec2 last = textureSize(uScene, 0) - 1;
    ivec2 p = min(ivec2(vUv * vec2(last + 1)), last);
    vec3 m = texelFetch(uScene, p, 0).rgb;
    vec3 n = texelFetch(uScene, min(p + ivec2(0, 1), last), 0).rgb;
    vec3 s = texelFetch(uScene, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
    vec3 e = texelFetch(uScene, min(p + ivec2(1, 0), last), 0).rgb;
    vec3 w = texelFetch(uScene, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
    float lm = Luma(m), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
    float rowEdge = abs(ln + ls - 2.0 * lm);
    float columnEdge = abs(le + lw - 2.0 * lm);
    float range = max(lm, max(max(ln, ls), max(le, lw))) - min(lm, min(min(ln, ls), min(le, lw)));
    float amount = 0.5 * smoothstep(0.04, 0.12, range);
    vec3 along = (rowEdge * (e + w) + columnEdge * (n + s)) * (0.5 / (rowEdge + columnEdge + 1e-4));
    fragColor = vec4(mix(m, along, amount), 1.0);
}
)";

} // namespace Engine::GlShaders
