// Specimen tube for the panel background: glass cylinder of glowing
// yellow-green liquid between two steel caps. Origin at the tube's centre,
// one unit = 100 layout pixels; the render covers layout (916, 86)-(1134, 460).
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 16 }
camera { perspective location <0, 0, -14> look_at <0, 0, 0>
  right x * 2.18 / 3.74 up y angle 2 * degrees(atan2(1.09, 14)) }
light_source { <-6, 8, -12> color rgb 1.0 }
light_source { <5, -2, -10> color rgb 0.3 }
background { color rgbt <0, 0, 0, 1> }
#declare Env = function(x, y, z, ax, ay, az) { max(0, (ax*x + ay*y + az*z) / sqrt(x*x + y*y + z*z)) }
sphere { 0, 300 hollow no_image no_shadow
  texture { finish { emission 1 diffuse 0 ambient 0 }
    pigment {
      function { min(1, 0.03 + 0.9 * pow(Env(x, y, z, -0.6, 0.5, -0.62), 6)
                       + 0.35 * pow(Env(x, y, z, 0.7, 0.1, -0.7), 10)) }
      color_map { [0 color rgb 0.02] [0.3 color rgb 0.3] [1 color rgb 2.0] }
      scale 300
    }
  }
}
#declare GTop = 1.48; #declare GBot = -1.47;
// glowing liquid: bright in the middle, deep green where the light path is long
cylinder { <0, GBot - 0.02, 0>, <0, GTop - 0.04, 0>, 0.712
  texture {
    pigment {
      function { max(0, 1 - (x * x) / (0.712 * 0.712)) }
      color_map {
        [0.00 color rgb <0.010, 0.030, 0.000>]
        [0.30 color rgb <0.090, 0.220, 0.010>]
        [0.75 color rgb <0.330, 0.580, 0.030>]
        [1.00 color rgb <0.480, 0.760, 0.060>]
      }
    }
    finish { ambient 0 emission 1 diffuse 0 }
  }
  texture {
    pigment { granite color_map { [0 rgbt 1] [0.80 rgbt 1] [0.82 rgbt <0.7, 0.9, 0.3, 0.5>] [0.84 rgbt 1] [1 rgbt 1] } scale 0.35 }
    finish { ambient 0 emission 0.6 diffuse 0 }
  }
  no_shadow
}
// meniscus
torus { 0.70, 0.015 translate y * (GTop - 0.04)
  texture { pigment { color rgb <0.85, 1, 0.5> } finish { ambient 0 emission 0.8 } } no_shadow }
// glass wall
difference {
  cylinder { <0, GBot - 0.1, 0>, <0, GTop + 0.1, 0>, 0.78 }
  cylinder { <0, GBot - 0.2, 0>, <0, GTop + 0.2, 0>, 0.72 }
  texture {
    pigment { color rgbf <0.92, 1.0, 0.92, 0.96> }
    finish { ambient 0 diffuse 0 specular 0.9 roughness 0.002 reflection { 0.05, 0.5 fresnel on } }
  }
  interior { ior 1.48 }
  no_shadow
}
#declare Steel = texture {
  pigment { color rgb <0.62, 0.61, 0.58> }
  finish { ambient 0 diffuse 0.35 specular 0.5 roughness 0.01 metallic reflection { 0.35 metallic } }
}
#declare Dark = texture {
  pigment { color rgb 0.04 }
  finish { ambient 0 diffuse 0.5 specular 0.3 roughness 0.02 }
}
#macro Cap(Y0, Dir)
  union {
    // collar around the glass end
    cylinder { <0, Y0 + 0.00 * Dir, 0>, <0, Y0 + 0.10 * Dir, 0>, 0.86 texture { Steel } }
    torus { 0.86, 0.02 translate y * (Y0 + 0.00 * Dir) texture { Steel } }
    // the main flange
    cylinder { <0, Y0 + 0.10 * Dir, 0>, <0, Y0 + 0.27 * Dir, 0>, 0.98 texture { Steel } }
    torus { 0.98, 0.025 translate y * (Y0 + 0.10 * Dir) texture { Steel } }
    torus { 0.98, 0.025 translate y * (Y0 + 0.27 * Dir) texture { Steel } }
    // dark rubber seal
    cylinder { <0, Y0 - 0.02 * Dir, 0>, <0, Y0 + 0.01 * Dir, 0>, 0.80 texture { Dark } }
    // bolts around the flange
    #declare K = 0;
    #while (K < 8)
      cylinder { <0, Y0 + 0.185 * Dir, -1.0>, <0, Y0 + 0.185 * Dir, -0.95>, 0.04
        rotate y * (K * 45 + 22.5) texture { Steel } }
      #declare K = K + 1;
    #end
    // electrode
    cylinder { <0, Y0 + 0.02 * Dir, 0>, <0, Y0 - 0.05 * Dir, 0>, 0.05
      texture { pigment { color rgb <0.55, 0.32, 0.15> } finish { ambient 0 diffuse 0.5 specular 0.6 metallic reflection 0.3 } } }
  }
#end
Cap(GTop, 1)
Cap(GBot, -1)
// three tie rods between the caps, one in front on each side and one behind
#declare K = 0;
#while (K < 3)
  cylinder { <0, GBot - 0.1, -0.9>, <0, GTop + 0.1, -0.9>, 0.035 rotate y * (K * 120 + 60) texture { Steel } }
  #declare K = K + 1;
#end
