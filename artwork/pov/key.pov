// Square key cap in a black bezel, seen from the front. Lit = amber glow
// from inside. Lights sit in the vertical mid plane so the middle of the cap
// does not change across x (the code stretches it).
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 8 }
#ifndef (Lit) #declare Lit = 0; #end
camera { orthographic location <0, 0, -10> look_at <0, 0, 0> right x * 2 up y * 2 }
light_source { <0, 6, -8> color rgb 0.85 area_light <3, 0, 0>, <0, 0, 1>, 5, 2 adaptive 1 }
light_source { <0, -3, -10> color rgb 0.2 }
light_source { <0, 0, -12> color rgb 0.15 }
background { color rgbt <0, 0, 0, 1> }

#declare Bezel = difference {
  superellipsoid { <0.12, 0.3> scale <0.97, 0.97, 0.14> }
  superellipsoid { <0.14, 0.3> scale <0.82, 0.82, 0.5> translate z * -0.25 }
}
object { Bezel
  texture {
    pigment { color rgb 0.012 }
    normal { granite 0.08 scale 0.03 }
    finish { ambient 0 diffuse 0.7 specular 0.3 roughness 0.02 }
  }
}
// well floor under the cap
box { <-0.85, -0.85, 0.05>, <0.85, 0.85, 0.1> pigment { color rgb 0 } }

#declare Cap = difference {
  superellipsoid { <0.10, 0.35> scale <0.74, 0.74, 0.2> translate z * -0.17 }
  // shallow cylindrical dish running along x: the profile changes only in y
  cylinder { <-2, 0, -3.62>, <2, 0, -3.62>, 3.27 }
}
#if (Lit)
object { Cap
  texture {
    pigment { color rgb <1.0, 0.50, 0.10> }
    normal { granite 0.04 scale 0.02 }
    finish { ambient 0 emission <0.95, 0.40, 0.05> diffuse 0.45 specular 0.35 roughness 0.02 }
  }
}
#else
object { Cap
  texture {
    pigment { color rgb <0.50, 0.50, 0.46> }
    normal { granite 0.04 scale 0.02 }
    finish { ambient 0 diffuse 0.8 specular 0.3 roughness 0.02 }
  }
}
#end
