// GENERATE launch button: red mushroom button under a hinged clear red
// cover, on a hazard-striped plate. State 0 closed, 1 open, 2 open + pushed.
// One unit is 100 image pixels; the origin is the image centre (404, 323).
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 14 }
#ifndef (State) #declare State = 0; #end
#macro PX(X, Y) <(X - 404) / 100, (323 - Y) / 100, 0> #end

camera { perspective location <0, 0, -18> look_at <0, 0, 0> right x * 8.08 / 6.46 up y angle 25.28 }
light_source { <-14, 16, -22> color rgb 1.05 area_light <4, 0, 0>, <0, 4, 0>, 4, 4 adaptive 1 }
light_source { <12, -6, -25> color rgb 0.22 }
background { color rgbt <0, 0, 0, 1> }

#declare Env = function(x, y, z, ax, ay, az) { max(0, (ax*x + ay*y + az*z) / sqrt(x*x + y*y + z*z)) }
sphere { 0, 400 hollow no_image no_shadow
  texture { finish { emission 1 diffuse 0 ambient 0 }
    pigment {
      function { min(1, 0.03 + 0.85 * pow(Env(x, y, z, -0.5, 0.55, -0.67), 5)
                       + 0.30 * pow(Env(x, y, z, 0.6, -0.4, -0.7), 6)) }
      color_map { [0 color rgb 0.02] [0.3 color rgb 0.25] [1 color rgb 1.8] }
      scale 400
    }
  }
}

// ---- plate ----------------------------------------------------------
#declare PlateW = 7.92; #declare PlateH = 6.30;
#declare Stripes = pigment {
  gradient x
  color_map { [0 color rgb <0.78, 0.58, 0.04>] [0.5 color rgb <0.78, 0.58, 0.04>]
              [0.5 color rgb 0.012] [1 color rgb 0.012] }
  scale 0.9 rotate z * 45
}
#declare Dirt = function { pattern { bozo turbulence 0.7 octaves 5 scale 0.45 } }
#declare DirtyStripes = pigment {
  gradient x
  color_map { [0 color rgb <0.40, 0.30, 0.06>] [0.5 color rgb <0.40, 0.30, 0.06>]
              [0.5 color rgb 0.02] [1 color rgb 0.02] }
  scale 0.9 rotate z * 45
}
#declare Worn = texture {
  pigment { color rgb <0.42, 0.42, 0.40> }
  normal { granite 0.2 scale 0.2 }
  finish { ambient 0 diffuse 0.5 specular 0.5 roughness 0.01 metallic reflection 0.12 }
}
#declare Painted = texture {
  pigment { function { Dirt(x, y, z) }
    pigment_map { [0 Stripes] [0.55 Stripes] [1 DirtyStripes] } }
  normal { granite 0.04 scale 0.5 }
  finish { ambient 0 diffuse 0.8 specular 0.18 roughness 0.03 }
}
#declare Grime = texture {
  pigment { bozo color_map { [0 color rgbt <0.1, 0.09, 0.05, 0.55>] [0.6 color rgbt <0.1, 0.09, 0.05, 1>] [1 color rgbt 1] }
            turbulence 0.8 scale 0.35 }
  finish { ambient 0 diffuse 0.8 }
}
#declare PlateTex = texture {
  granite
  texture_map { [0.00 Painted] [0.70 Painted] [0.74 Worn] [1.0 Worn] }
  scale 0.9
  translate <3.1, 1.7, 0>
}
difference {
  superellipsoid { <0.08, 0.5> scale <PlateW / 2, PlateH / 2, 0.2> translate z * 0.2 }
  // the recess that holds the button
  box { PX(100, 100) + z * -1, PX(720, 570) + z * 0.17 }
  texture { PlateTex }
}
// dark bead-blasted floor of the recess
box { PX(96, 96) + z * 0.15, PX(724, 574) + z * 0.25
  texture { pigment { color rgb 0.05 } normal { granite 0.25 scale 0.05 }
            finish { ambient 0 diffuse 0.6 specular 0.15 roughness 0.05 } }
}
// recess walls catch a little light
#declare Screw = union {
  difference {
    sphere { 0, 0.23 scale <1, 1, 0.45> }
    box { <-0.15, -0.028, -0.2>, <0.15, 0.028, 0.05> rotate z * 37 }
    box { <-0.028, -0.15, -0.2>, <0.028, 0.15, 0.05> rotate z * 37 }
  }
  texture { pigment { color rgb <0.55, 0.55, 0.52> }
            normal { granite 0.12 scale 0.05 }
            finish { ambient 0 diffuse 0.45 specular 0.6 roughness 0.01 metallic reflection { 0.25 metallic } } }
}
object { Screw translate PX(52, 52) }
object { Screw rotate z * 71 translate PX(756, 52) }
object { Screw rotate z * 133 translate PX(52, 598) }
object { Screw rotate z * 12 translate PX(756, 600) }

// ---- mushroom button -------------------------------------------------
#declare KC = PX(410, 336);
#declare R = 1.55;
#declare Push = (State = 2 ? 0.42 : 0);
// chrome bezel ring
difference {
  union {
    cylinder { <0, 0, 0.15>, <0, 0, -0.22>, R * 1.18 }
    torus { R * 1.12, 0.08 rotate x * 90 translate z * -0.22 }
  }
  cylinder { <0, 0, 1>, <0, 0, -1>, R * 1.03 }
  translate KC
  texture { pigment { color rgb <0.75, 0.76, 0.78> }
            finish { ambient 0 diffuse 0.12 specular 0.7 roughness 0.004 metallic reflection { 0.6 metallic } } }
}
cylinder { <0, 0, 0.15>, <0, 0, -0.18>, R * 1.031 translate KC pigment { color rgb 0.005 } }
// the red dome
union {
  intersection {
    sphere { <0, 0, 1.4>, 2.35 }
    cylinder { <0, 0, 2>, <0, 0, -2>, R }
  }
  cylinder { <0, 0, -0.2>, <0, 0, -0.05>, R }
  torus { R - 0.06, 0.06 rotate x * 90 translate z * -0.2 }
  translate KC + z * Push
  texture {
    pigment { color rgb <0.62, 0.025, 0.015> }
    normal { granite 0.015 scale 0.2 }
    finish { ambient 0 emission <0.03, 0, 0> diffuse 0.75 specular 0.75 roughness 0.006
             reflection { 0.04, 0.25 fresnel on } conserve_energy }
  }
  interior { ior 1.5 }
}

// ---- hinged cover ------------------------------------------------------
#declare CovW = 5.20; #declare CovH = 3.80; #declare CovD = 1.30;
#declare HingeY = 323 - 140 + 6;
#declare Hinge = <0.06, HingeY / 100, -0.25>;
#declare Angle = (State = 0 ? 0 : 112);
// the shell hangs from the hinge along -y when closed, open side toward the plate
#declare Shell = difference {
  superellipsoid { <0.25, 0.25> scale <CovW / 2, CovH / 2, CovD / 2> }
  superellipsoid { <0.25, 0.25> scale <CovW / 2 - 0.07, CovH / 2 - 0.07, CovD / 2 - 0.07> }
  box { <-4, -4, 0>, <4, 4, 4> }
  translate <0, -CovH / 2, 0>
}
union {
  object { Shell }
  // hinge knuckles and pin
  cylinder { <-CovW / 2 + 0.25, 0, -0.02>, <-CovW / 2 + 0.95, 0, -0.02>, 0.13
    texture { pigment { color rgb 0.6 } finish { ambient 0 diffuse 0.2 specular 0.6 metallic reflection { 0.5 metallic } } } }
  cylinder { <CovW / 2 - 0.95, 0, -0.02>, <CovW / 2 - 0.25, 0, -0.02>, 0.13
    texture { pigment { color rgb 0.6 } finish { ambient 0 diffuse 0.2 specular 0.6 metallic reflection { 0.5 metallic } } } }
  rotate x * -Angle
  translate Hinge
  texture {
    pigment { color rgbf <1.0, 0.30, 0.22, 0.82> }
    finish { ambient 0 diffuse 0.12 specular 0.8 roughness 0.003 reflection { 0.04, 0.3 fresnel on } conserve_energy }
  }
  interior { ior 1.49 }
  no_shadow
}
// fixed hinge block on the plate
union {
  box { <-CovW / 2 + 0.2, -0.2, 0.15>, <CovW / 2 - 0.2, 0.2, -0.06> }
  cylinder { <-CovW / 2 + 1.0, 0, -0.02>, <CovW / 2 - 1.0, 0, -0.02>, 0.12 }
  translate Hinge * <1, 1, 0>
  texture { pigment { color rgb <0.32, 0.32, 0.30> }
            normal { granite 0.08 scale 0.1 }
            finish { ambient 0 diffuse 0.5 specular 0.5 roughness 0.01 metallic reflection { 0.2 metallic } } }
}
