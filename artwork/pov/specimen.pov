// Pale preserved octopus-like specimen, floating upright, arms hanging.
// Units: the specimen box is 3.60 x 6.61 (one unit = 100 still-image pixels).
// Anchors: mantle centre (0.45 w, 0.25 h), funnel (0.36 w, 0.4 h; it melts into the head, so
// bubbles leave from the mouth at (0.44 w, 0.47 h), see widgets/SpecimenFrames.h),
// arms below 0.35 h, foot at the bottom centre (0.45 w, h).
// Frame = 1 renders the animation frame with the container's margin.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 6 }
#ifndef (Frame) #declare Frame = 0; #end
#include "functions.inc"
#declare T = 2 * pi * clock;   // one seamless loop per clock 0..1

#declare SW = 3.60; #declare SH = 6.61;
#declare M = (Frame ? 12 / 360 * SW : 0);
camera { orthographic location <0, 0, -20> look_at <0, 0, 0>
  right x * (SW + 2 * M) up y * (SH + 2 * M) }
#macro P(U, V) (<(U - 0.5) * SW, (0.5 - V) * SH, 0>) #end

light_source { <6, 12, -14> color rgb <1.0, 0.98, 0.88> * 1.0 }
light_source { <-10, -4, -10> color rgb <0.55, 0.75, 0.35> * 0.45 }
light_source { <0, 0, 20> color rgb <0.7, 0.9, 0.5> * 0.35 }   // glow of the liquid behind
background { color rgbt <0, 0, 0, 1> }

#declare Skin = texture {
  pigment {
    function { f_noise3d(x * 2.2, y * 2.2, z * 2.2) * 0.6 + f_noise3d(x * 9, y * 9, z * 9) * 0.4 }
    color_map {
      [0.00 color rgb <0.93, 0.88, 0.80>]
      [0.45 color rgb <0.88, 0.80, 0.72>]
      [0.62 color rgb <0.80, 0.64, 0.58>]
      [0.75 color rgb <0.66, 0.48, 0.44>]
      [1.00 color rgb <0.60, 0.42, 0.40>]
    }
  }
  normal { granite 0.10 scale 0.5 }
  finish { ambient 0 emission 0.10 diffuse 0.75 specular 0.35 roughness 0.02 }
}

#declare Breathe = 1 + 0.035 * sin(T);
#declare MC = P(0.45, 0.25);
#declare Body = blob {
  threshold 0.5
  // mantle: a soft bag, slightly leaning
  sphere { <0, 0.20, 0>, 1.40, 1 scale <Breathe, 1 + 0.5 * (Breathe - 1), Breathe> translate MC }
  sphere { <0.08, 0.72, 0.05>, 1.15, 1 scale <Breathe, 1, Breathe> translate MC }
  sphere { <0.10, -0.45, 0>, 1.30, 0.9 translate MC }
  // head and eyes
  sphere { <-0.05, -1.00, 0>, 1.15, 1 translate MC }
  sphere { <-0.74, -1.02, -0.32>, 0.62, 1 translate MC }
  sphere { <0.64, -0.99, -0.28>, 0.62, 1 translate MC }
  // funnel at the mouth point
  cylinder { P(0.36, 0.40) + <0.30, 0.12, -0.2>, P(0.36, 0.40) + <-0.02, -0.02, -0.25>, 0.26, 1 }
  // web where the arms meet
  sphere { P(0.45, 0.44), 1.15, 0.9 }
  #declare N = 8;
  #declare I = 0;
  #while (I < N)
    #declare A = (I + 0.5) / N;
    #declare Ph = I * 2.1 + 0.4;
    #declare Spread = (A - 0.5) * 2;                 // -1 .. 1 across the width
    #declare Depth = cos(A * 2 * pi) * 0.6;
    #declare Len = 3.85 - 0.75 * abs(Spread) + 0.22 * sin(I * 1.7);
    #declare X0 = P(0.45, 0.42).x + Spread * 0.55;
    #declare Y0 = P(0.45, 0.42).y;
    #declare K = 0;
    #declare NS = 48;
    #while (K <= NS)
      #declare S = K / NS;
      #declare Sway = 0.16 * pow(S, 1.4) * sin(T + Ph - 3.2 * S)
                    + 0.05 * S * sin(2 * T + Ph * 1.3 - 6 * S);
      #declare Curl = 0.5 * pow(S, 3) * (Spread >= 0 ? -1 : 1) * (0.6 + 0.4 * sin(T + Ph));
      #declare XX = X0 + Spread * 1.30 * pow(S, 0.8) - Spread * 0.55 * pow(S, 2.0) + Sway + Curl;
      #declare YY = Y0 - Len * S + 0.05 * S * sin(T + Ph + 1.2) + abs(Curl) * 0.4;
      #declare ZZ = Depth * (0.4 + S);
      #declare RR = 0.42 * (1 - 0.86 * S) + 0.05;
      sphere { <XX, YY, ZZ>, RR, 1 }
      #declare K = K + 1;
    #end
    #declare I = I + 1;
  #end
  texture { Skin }
}
object { Body }
// cloudy eyes
#macro Eye(C)
  sphere { C, 0.16 texture { pigment { color rgb <0.70, 0.72, 0.66> }
    finish { ambient 0 emission 0.1 diffuse 0.6 specular 0.8 roughness 0.005 } } }
  sphere { C + <0, 0, -0.11>, 0.075 texture { pigment { color rgb <0.30, 0.31, 0.30> }
    finish { ambient 0 diffuse 0.5 specular 0.9 roughness 0.003 } } }
#end
Eye(MC + <-0.86, -1.02, -0.55>)
Eye(MC + <0.76, -0.99, -0.52>)
