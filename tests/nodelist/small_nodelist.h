// A small nodelist text that the compiler and lookup tests share.
#pragma once

namespace nodelist_test {

// Zone 2 with region 20, net 201 (a hub, two nodes) and net 202; a line of zone 3.
inline const char *const small_nodelist =
    ";S Small test nodelist\r\n"
    "Zone,2,Europe,Brussels,Zone_Coord,32-2-555-0000,9600,CM\r\n"
    "Region,20,Sweden,Stockholm,Anna_Berg,46-8-555-0100,9600\r\n"
    "Host,201,Stockholm_Net,Stockholm,Carl_Dahl,46-8-555-0201,"
    "9600,CM\r\n"
    "Hub,100,Hub_One,Uppsala,Eva_Falk,46-18-555-0300,2400\r\n"
    ",1,Brevora_Board,Gavle,Bo_Ek,46-26-555-0101,14400,CM\r\n"
    "Pvt,2,Hidden,Boras,Ida_Holm,-Unpublished-,300\r\n"
    "Host,202,Goteborg_Net,Goteborg,Gus_Lind,46-31-555-0202,"
    "9600\r\n"
    ",7,Harbour_Line,Goteborg,Kurt_Mo,46-31-555-0207,9600\r\n"
    "Zone,3,Asia,Sydney,Vera_Wik,61-2-555-0000,9600\r\n"
    ",1,Down_Under,Perth,Maja_Nord,61-8-555-0001,9600\r\n";

} // namespace nodelist_test
