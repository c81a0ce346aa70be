// Every built-in material type draws one quad over a known background; the pixel read back is
// what its texture environment and blending make of the texel, the vertex colour and the
// background. Shader materials draw with the colours their programs are given.
#include "tests/support/OpenGLTestWindow.h"

#include "engine/video/ShaderCallback.h"

#include <algorithm>
#include <functional>
#include <ostream>

namespace
{
// A colour as four floats from 0 to 1, so the expected pixel can be worked out with the same
// per-channel arithmetic the fixed-function texture stages and blending use.
struct Rgba
{
    f32 r, g, b, a;
};

// Divides each byte by 255, so 0xC0 becomes 0.753 and 0x80 becomes 0.502.
Rgba rgba(Color c)
{
    return {c.getRed() / 255.0f, c.getGreen() / 255.0f, c.getBlue() / 255.0f, c.getAlpha() / 255.0f};
}

// Clamps each channel to 0..1, scales it to a byte and rounds half up, so 0.502 gives 128. Alpha
// is always written as 255, so only the colour channels carry the expectation.
Color toColor(Rgba c)
{
    const auto channel = [](f32 v) { return u32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color(255, channel(c.r), channel(c.g), channel(c.b));
}

// Channel-by-channel product, the modulate combine. For example, T * V gives red 1.0 × 0.502 =
// 0.502, green 0.502 × 1.0 = 0.502, blue 0.251 × 0.753 = 0.189, and alpha 0.753 × 0.753 = 0.567.
Rgba operator*(Rgba x, Rgba y)
{
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

// Saturating add: each sum stops at 1, as an add combine or additive blend does. Nothing stops a
// channel below 0.
Rgba operator+(Rgba x, Rgba y)
{
    return {std::min(x.r + y.r, 1.0f), std::min(x.g + y.g, 1.0f), std::min(x.b + y.b, 1.0f),
            std::min(x.a + y.a, 1.0f)};
}

Rgba scaled(Rgba x, f32 s)
{
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}

// Source weighted by alpha plus destination weighted by one minus alpha.
Rgba blendAlpha(Rgba source, f32 alpha, Rgba destination)
{
    return scaled(source, alpha) + scaled(destination, 1.0f - alpha);
}

// One minus the source colour, channel by channel: the trans_add blend.
Rgba blendAdd(Rgba source, Rgba destination)
{
    // Adds the destination weighted by one minus the source colour to the source. The
    // destination's alpha is added unweighted, and the sum is capped at 1 by operator+.
    return source + Rgba{destination.r * (1 - source.r), destination.g * (1 - source.g),
                         destination.b * (1 - source.b), destination.a};
}

// These four must stay equal to the colours the parameterised test below draws with: the layer
// images, the quad's vertex colour and the clear colour. Change them together.
const Rgba T = rgba(Color(0xC0FF8040)); // texel of layer 0
const Rgba U = rgba(Color(0xFF808080)); // texel of layer 1
const Rgba V = rgba(Color(0xC080FFC0)); // vertex colour
const Rgba B = rgba(Color(0xFF204060)); // background

// One built-in material type and the pixel it should leave at the quad's centre.
struct RendererCase
{
    const char* name;
    s32 type;
    // Copied into Material::typeParam; only the onetexture_blend rows use a non-zero value here.
    f32 typeParam;
    // Copied into Material::additiveBlending, which the sprite rows use to choose between adding
    // to the background and alpha-blending over it.
    bool additive;
    // Computed only when the test runs, from the four colour constants above.
    std::function<Rgba()> expected;
};

// Lets gtest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& out, const RendererCase& c)
{
    return out << c.name;
}

// The sprite types weight their colour by texel alpha times vertex alpha: 0.753 × 0.753 = 0.567.
// With additive set, that weighted colour is added to the background; otherwise it is
// alpha-blended over it.
Rgba sprite(Rgba color, bool additive)
{
    const f32 alpha = T.a * V.a;
    return additive ? scaled(color, alpha) + B : blendAlpha(color, alpha, B);
}

// One row per material type, in the order the test names are generated.
const RendererCase kRendererCases[] = {
    {"solid", MT_solid, 0, false, [] { return T * V; }},
    {"solid_2layer", MT_solid_2layer, 0, false, [] { return U; }},
    // Stage 1 adds the detail texel less one half.
    {"detail_map", MT_detail_map, 0, false,
     [] {
         // With U at 0x80, each colour channel of the added term is 0.502 − 0.5 = 0.002, so the
         // result is T * V raised by a hair. Its alpha is 0, so alpha is left as T * V gives it.
         return T * V + Rgba{U.r - 0.5f, U.g - 0.5f, U.b - 0.5f, 0};
     }},
    // A one-colour texture: the generated coordinates cannot matter.
    {"sphere_map", MT_sphere_map, 0, false, [] { return T * V; }},
    {"reflection_2layer", MT_reflection_2layer, 0, false, [] { return T * V * U; }},
    {"trans_add", MT_trans_add, 0, false, [] { return blendAdd(T * V, B); }},
    {"trans_alphach", MT_trans_alphach, 0, false, [] { return blendAlpha(T * V, T.a, B); }},
    {"trans_alphach_ref", MT_trans_alphach_ref, 0, false, [] { return T; }},
    {"trans_vertex_alpha", MT_trans_vertex_alpha, 0, false, [] { return blendAlpha(T * V, V.a, B); }},
    {"trans_reflection_2layer", MT_trans_reflection_2layer, 0, false, [] { return blendAdd(T * V * U, B); }},
    // Source factor one, destination zero, colour scale 1.
    {"onetexture_blend one zero", MT_onetexture_blend, f32((1 << 16) | (1 << 8) | 0), false,
     [] { return T * V; }},
    // Source alpha, one minus source alpha: the alpha comes from the texture alone.
    {"onetexture_blend alpha", MT_onetexture_blend, f32((1 << 16) | (6 << 8) | 7), false,
     [] { return blendAlpha(T * V, T.a, B); }},
    {"sprite_color_modulate", MT_sprite_color_modulate, 0, false, [] { return sprite(T * V, false); }},
    {"sprite_color_modulate additive", MT_sprite_color_modulate, 0, true, [] { return sprite(T * V, true); }},
    {"sprite_color_add", MT_sprite_color_add, 0, false, [] { return sprite(T + V, false); }},
    {"sprite_2t_alpha_modulate_color_modulate", MT_sprite_2t_alpha_modulate_color_modulate, 0, false,
     [] { return sprite(T * V * U, false); }},
    // Types 27 and 28 draw as type 26 rather than keep the previous material's states.
    {"sprite_2t_alpha_modulate_color_add", MT_sprite_2t_alpha_modulate_color_add, 0, false,
     [] { return sprite(T * V * U, false); }},
    {"sprite_2t_alpha_modulate_color2", MT_sprite_2t_alpha_modulate_color2, 0, false,
     [] { return sprite(T * V * U, false); }},
};

// An empty fixture; each instance runs one row of kRendererCases.
class OpenGLRendererTest : public ::testing::TestWithParam<RendererCase>
{
};

// Draws one quad from (16,16) to (80,48) with vertex colour V over background B. It reads the
// centre pixel (48,32), which lies inside the quad, and the corner pixel (4,4), which lies outside
// it.
TEST_P(OpenGLRendererTest, DrawsTheQuadWithItsBlend)
{
    const RendererCase& c = GetParam();
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    // The 4 × 4 single-colour images make every sampled texel equal T or U, whatever coordinates a
    // type generates.
    RefPtr<CImageTexture> layer0 =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xC0FF8040)).get());
    RefPtr<CImageTexture> layer1 =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFF808080)).get());
    Material material = COpenGLTestWindow::makeMaterial(c.type, layer0.get(), layer1.get());
    material.typeParam = c.typeParam;
    material.additiveBlending = c.additive;

    // The clear colour is B.
    gl.driver->beginScene(true, true, Color(0xFF204060));
    // The vertex colour is V.
    gl.drawQuad(material, Recti(16, 16, 80, 48), Color(0xC080FFC0));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    // A screenshot taken inside the scene, before endScene.
    ASSERT_TRUE(shot);
    EXPECT_TRUE(colorNear(shot->getPixel(48, 32), toColor(c.expected())));
    // Outside the quad the background is untouched.
    EXPECT_TRUE(colorNear(shot->getPixel(4, 4), Color(0xFF204060)));
}

// gtest parameter names allow only letters, digits and underscores, so spaces become underscores:
// "onetexture_blend one zero" becomes "onetexture_blend_one_zero".
INSTANTIATE_TEST_SUITE_P(BuiltIn, OpenGLRendererTest, ::testing::ValuesIn(kRendererCases),
                         [](const ::testing::TestParamInfo<RendererCase>& info)
                         {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// trans_alphach draws a white texel of alpha 0x60 (0.376) over black. A passing pixel therefore
// has red 1.0 × 0.376 × 255 ≈ 0x60, and a failing one stays black.
TEST(OpenGLRenderers, AlphaReferenceFollowsTypeParam)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    // Alpha 0x60 (0.376) passes a reference of 0.25 but not the default of 0.5.
    RefPtr<CImageTexture> texture =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0x60FFFFFF)).get());
    Material material = COpenGLTestWindow::makeMaterial(MT_trans_alphach, texture.get());
    // The last 0 checks that the default reference returns once typeParam goes back to zero,
    // rather than the 0.25 staying set from the pass before.
    for (const f32 reference : {0.0f, 0.25f, 0.0f})
    {
        material.typeParam = reference;
        gl.driver->beginScene(true, true, Color(0xFF000000));
        gl.drawQuad(material, Recti(0, 0, 96, 64), Color(0xFFFFFFFF));
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        // Only red is checked; the white texel makes the three colour channels equal.
        const u32 red = shot->getPixel(10, 10).getRed();
        if (reference == 0.25f)
            EXPECT_NEAR(red, 0x60, 3);
        else
            EXPECT_EQ(red, 0u);
    }
}

// Sets the colour uniforms and constants of the shader materials below.
class ColorCallback : public IShaderCallback
{
public:
    // Counts how often the driver reports a material set with this callback.
    void onMaterialSet(const Material&) override { ++materialsSet; }
    // The GLSL path sets uniforms by name: tint gets four floats, mode gets 3, and image gets 0
    // for texture unit 0. namesFound is true only when all three succeed and setting the unknown
    // name "missing" fails. The other path writes the colour into constant register 0, which the
    // assembly program reads as program.local[0].
    void setConstants(IMaterialRendererServices* services, s32 userData) override
    {
        lastUserData = userData;
        const f32 color[4] = {0.0f, 1.0f, 0.5f, 1.0f};
        const f32 mode = 3.0f;
        const f32 sampler = 0.0f;
        if (glsl)
        {
            namesFound = services->setPixelShaderConstant("tint", color, 4) &&
                         services->setPixelShaderConstant("mode", &mode, 1) &&
                         services->setPixelShaderConstant("image", &sampler, 1) &&
                         !services->setPixelShaderConstant("missing", color, 4);
        }
        else
            services->setPixelShaderConstant(color, 0, 1);
    }

    // Must be set before the material is added, since it chooses which path setConstants takes.
    bool glsl = true;
    bool namesFound = false;
    s32 materialsSet = 0;
    // The userData passed to setConstants on its latest call.
    s32 lastUserData = 0;
};

// Any mode but 3 draws pure red, so a wrongly set int uniform shows as red instead of the tint.
// The tint (0, 1, 0.5, 1) times a white texel is expected as 0xFF00FF80.
const char* const kFragmentShader = R"(
uniform vec4 tint;
uniform int mode;
uniform sampler2D image;
void main()
{
    vec4 texel = texture2D(image, gl_TexCoord[0].xy);
    gl_FragColor = mode == 3 ? tint * texel : vec4(1.0, 0.0, 0.0, 1.0);
}
)";

// Passes texture coordinate set 0 through and transforms the vertex with the fixed-function
// matrices.
const char* const kVertexShader = R"(
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
)";

// The first added material takes the number after the 29 built-in types; a second one takes the
// next. The userData 7 given here must reach setConstants.
TEST(OpenGLShaderMaterials, HighLevelMaterialTakesTheNextTypeAndItsUniforms)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    RefPtr<ColorCallback> callback(new ColorCallback());
    IGPUProgrammingServices* gpu = gl.driver->getGPUProgrammingServices();
    const s32 type = gpu->addHighLevelShaderMaterial(kVertexShader, "main", 0, kFragmentShader, "main", 0,
                                                     callback.get(), MT_solid, 7);
    EXPECT_EQ(type, 29);
    // A material without a callback still takes a number: 30.
    EXPECT_EQ(gpu->addHighLevelShaderMaterial(kVertexShader, "main", 0, kFragmentShader, "main", 0, nullptr,
                                              MT_solid, 0),
              30);

    RefPtr<CImageTexture> white =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFFFFFFF)).get());
    gl.driver->beginScene(true, true, Color(0xFF000000));
    // A white 4 × 4 texture makes tint * texel equal to the tint.
    gl.drawQuad(COpenGLTestWindow::makeMaterial(type, white.get()), Recti(0, 0, 96, 64), Color(0xFFFFFFFF));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    // The integer uniform got 3, not the bits of 3.0f: the tint shows.
    EXPECT_TRUE(colorNear(shot->getPixel(30, 30), Color(0xFF00FF80)));
    EXPECT_TRUE(callback->namesFound);
    EXPECT_EQ(callback->lastUserData, 7);
    // At least once, since the callback may be told more than once per frame.
    EXPECT_GE(callback->materialsSet, 1);
}

// A failed compile returns -1, logs the reason and adds no renderer, so the count stays at the 29
// built-in types.
TEST(OpenGLShaderMaterials, ProgramsThatDoNotCompileMakeNoType)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    CLogCapture log;
    IGPUProgrammingServices* gpu = gl.driver->getGPUProgrammingServices();
    // No vertex program is given, so only the broken fragment program is compiled.
    EXPECT_EQ(gpu->addHighLevelShaderMaterial(nullptr, "main", 0, "void main() { nonsense; }", "main", 0,
                                              nullptr, MT_solid, 0),
              -1);
    EXPECT_TRUE(log.contains("INF: GLSL shader failed to compile"));
    // An ARB fragment program that reads an undefined name, which makes the assembler stop.
    EXPECT_EQ(gpu->addShaderMaterial(nullptr, "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n", nullptr,
                                     MT_solid, 0),
              -1);
    EXPECT_TRUE(log.contains("INF: Pixel shader compilation failed at position"));
    EXPECT_EQ(gl.driver->getMaterialRendererCount(), 29u);
}

// The program copies program.local[0] straight to the colour. The quad therefore shows the
// callback's colour, with no texture and whatever the vertex colour.
TEST(OpenGLShaderMaterials, AssemblyPixelProgramTakesItsConstants)
{
    COpenGLTestWindow gl;
    ASSERT_NE(gl.driver, nullptr);
    RefPtr<ColorCallback> callback(new ColorCallback());
    callback->glsl = false;
    const s32 type = gl.driver->getGPUProgrammingServices()->addShaderMaterial(
        nullptr, "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND\n", callback.get(), MT_solid, 0);
    // A new window has only the 29 built-in types, so this is the first added number.
    ASSERT_EQ(type, 29);

    gl.driver->beginScene(true, true, Color(0xFF000000));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(type), Recti(0, 0, 96, 64), Color(0xFFFFFFFF));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(30, 30), Color(0xFF00FF80)));
    // Only a pixel program: no vertex program is switched on.
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
}
} // namespace
