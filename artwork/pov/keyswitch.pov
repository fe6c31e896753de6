// Chrome key switch seen from the front: knurled bezel, barrel face and an
// upright key. The barrel disc (radius 0.62) is opaque and holds the whole key.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 12 }

camera {
  perspective
  location <0, 0, -9>
  look_at <0, 0, 0>
  right x up y
  angle 13.1
}
light_source { <-5, 6, -8> color rgb 0.9 area_light <1.5, 0, 0>, <0, 1.5, 0>, 4, 4 adaptive 1 }
light_source { <4, -2, -10> color rgb 0.25 }

// studio surround reflected by the chrome: a big soft light upper left,
// a weaker one lower right, the dark camera side straight ahead
#declare Env = function(x, y, z, ax, ay, az) { max(0, (ax*x + ay*y + az*z) / sqrt(x*x + y*y + z*z)) }
sphere { 0, 200 hollow no_image no_shadow
  texture { finish { emission 1 diffuse 0 ambient 0 }
    pigment {
      function { min(1, 0.02 + 0.85 * pow(Env(x, y, z, -0.55, 0.62, -0.56), 4)
                       + 0.40 * pow(Env(x, y, z, 0.62, -0.45, -0.64), 6)
                       + 0.18 * pow(Env(x, y, z, 0, 0.9, 0.44), 2)) }
      color_map { [0 color rgb 0.015] [0.3 color rgb 0.2] [1 color rgb 1.6] }
      scale 200
    }
  }
}
#declare Chrome = texture {
  pigment { color rgb <0.82, 0.83, 0.86> }
  finish { ambient 0 diffuse 0.06 specular 0.6 roughness 0.004 metallic
           reflection { 0.72 metallic } }
}
#declare Satin = texture {
  pigment { color rgb <0.30, 0.31, 0.33> }
  normal { onion 0.2 scale 0.004 }
  finish { ambient 0 diffuse 0.35 specular 0.5 roughness 0.015 metallic
           reflection { 0.12 metallic } }
}
#declare Knurl = texture {
  pigment { color rgb <0.80, 0.81, 0.84> }
  normal { radial 1.2 frequency 64 sine_wave rotate x * -90 }
  finish { ambient 0 diffuse 0.08 specular 0.6 roughness 0.004 metallic
           reflection { 0.68 metallic } }
}

// knurled bezel nut with a polished front chamfer
difference {
  cone { <0, 0, 0>, 0.97, <0, 0, -0.20>, 0.88 }
  cylinder { <0, 0, 1>, <0, 0, -1>, 0.635 }
  texture { Knurl }
}
difference {
  union {
    cylinder { <0, 0, -0.19>, <0, 0, -0.21>, 0.88 }
    cone { <0, 0, -0.21>, 0.88, <0, 0, -0.30>, 0.72 }
    cylinder { <0, 0, -0.25>, <0, 0, -0.30>, 0.72 }
  }
  cylinder { <0, 0, 1>, <0, 0, -1>, 0.635 }
  texture { Chrome }
}
// thin dark gap between bezel and barrel
cylinder { <0, 0, 0>, <0, 0, -0.18>, 0.636 pigment { color rgb 0.01 } finish { ambient 0 diffuse 0.2 } }
// barrel face, turns with the key
union {
  difference {
    cylinder { <0, 0, 0>, <0, 0, -0.24>, 0.60 }
    torus { 0.60, 0.02 rotate x * 90 translate z * -0.24 }
    box { <-0.05, -0.30, -0.30>, <0.05, 0.30, -0.2> }
    box { <-0.012, 0.46, -0.30>, <0.012, 0.56, -0.225> }
  }
  texture { Satin }
}
// the key head, seen end on: a rounded chrome bar with a black grip
#declare Head = union {
  box { <-0.035, -0.24, -0.24>, <0.035, 0.24, -0.50> }
  superellipsoid { <0.25, 0.25> scale <0.088, 0.47, 0.30> translate z * -0.72 }
}
object { Head
  texture {
    pigment { color rgb <0.85, 0.86, 0.88> }
    finish { ambient 0 diffuse 0.12 specular 0.9 roughness 0.002 metallic reflection { 0.8 metallic } }
  }
}
// lanyard hole through the head
background { color rgbt <0, 0, 0, 1> }
