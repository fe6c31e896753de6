// Black fluted knob seen from straight above, pointer at twelve o'clock.
// Lit and reflecting a symmetric surround so the image can be rotated freely.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 10 }

camera {
  perspective
  location <0, 0, -9>
  look_at <0, 0, 0>
  right x up y
  angle 13.1
}

#declare N = 6;
#declare I = 0;
#while (I < N)
  light_source {
    vrotate(<0, 6, -4.5>, <0, 0, 360 * I / N + 7>)
    color rgb 0.18
    area_light <0.9, 0, 0>, <0, 0.9, 0>, 3, 3 adaptive 1
  }
  #declare I = I + 1;
#end
light_source { <0, 0, -14> color rgb 0.12 area_light <3, 0, 0>, <0, 3, 0>, 3, 3 adaptive 1 }

// what the gloss reflects: dark room, bright ring of softboxes, dim ceiling
sphere { 0, 200 hollow no_image no_shadow
  texture { finish { emission 1 diffuse 0 ambient 0 } pigment {
    function { abs(z) / sqrt(x*x + y*y + z*z) }
    color_map {
      [0.00 color rgb 0.02]
      [0.30 color rgb 0.05]
      [0.45 color rgb 0.9]
      [0.62 color rgb 0.55]
      [0.70 color rgb 0.06]
      [0.95 color rgb 0.10]
      [1.00 color rgb 0.30]
    }
    scale 200
  } }
}
background { color rgbt <0, 0, 0, 1> }

#declare Plastic = texture {
  pigment { color rgb <0.0045, 0.0045, 0.005> }
  normal { granite 0.02 scale 0.04 }
  finish { ambient 0 diffuse 0.6 specular 0.55 roughness 0.006
           reflection { 0.015, 0.12 fresnel on } conserve_energy }
}
#declare Flutes = 28;
#declare Body = difference {
  union {
    cylinder { <0, 0, 0>, <0, 0, -0.56>, 0.86 }
    cone { <0, 0, -0.56>, 0.86, <0, 0, -0.60>, 0.82 }
    cone { <0, 0, -0.60>, 0.82, <0, 0, -0.70>, 0.60 }
  }
  #declare K = 0;
  #while (K < Flutes)
    cylinder { <0, 0.865, 0.1>, <0, 0.865, -0.8>, 0.072
      rotate z * 360 * (K + 0.5) / Flutes }
    #declare K = K + 1;
  #end
}
// skirt at the foot
#declare Skirt = cone { <0, 0, 0>, 0.985, <0, 0, -0.14>, 0.89 }
// domed cap with a rounded rim, standing proud of the fluted body
#declare Cap = intersection {
  sphere { <0, 0, 3.0>, 3.80 }
  cylinder { <0, 0, 0>, <0, 0, -1.2>, 0.62 }
}
#declare CapRim = torus { 0.60, 0.03 rotate x * 90 translate z * -0.74 }
union {
  difference {
    union { object { Body } object { Skirt } object { Cap } object { CapRim } }
    box { <-0.026, 0.12, -0.95>, <0.026, 0.64, -0.76> }
  }
  texture { Plastic }
}
// white infill of the pointer groove
box { <-0.022, 0.13, -0.86>, <0.022, 0.63, -0.7>
  texture { pigment { color rgb <0.92, 0.91, 0.86> } finish { ambient 0.05 diffuse 0.9 specular 0.2 } } }
